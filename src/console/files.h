// Data files and output files and devices on this system.
#pragma once

#include <cstdio>

#include "console/replace_file.h"

// path when an entry of that name is there; otherwise the first entry of path's directory (in
// the order the directory lists them) whose name matches path's last part without regard to
// ASCII case, or path itself when none does. Copies at most capacity - 1 bytes.
void find_dos_spelling(const char* path, char* found, size_t capacity);

// The file of the current directory with this name, or failing that one whose name matches it
// without regard to ASCII case (DOS names are case-insensitive); null when there is none.
FILE* open_data_file_by_dos_name(const char* name);

// A file named by a path as the user gave it (a log on the command line), for binary reading;
// null unless it is a regular file. Nothing is created, and a FIFO is not waited for.
FILE* open_input_file(const char* path);

// The DOS name as a path here (on POSIX each backslash becomes '/'). Copies at most
// capacity - 1 bytes.
void dos_path(const char* name, char* path, size_t capacity);

// Whether a file of this output name exists, readable or not (matched as find_dos_spelling
// does, but on Windows, whose names ignore case anyway).
bool output_file_exists(const char* name);

// Opens an output name for binary writing: a DOS device or a file; null when it cannot be
// opened, and for the devices whose streams the console opens itself (con everywhere, and on
// Windows the printer too). The title names the report for a print job. A regular file (new,
// existing or reached through a symbolic link) is replaced only when close_output_name closes
// the complete report (replace_file.h), written through steps; a device or a FIFO of that name
// is written directly.
FILE* open_output_name(const char* name, const char* title,
                       file_steps& steps = system_file_steps());

// Closes a stream of open_output_name; 0 when everything written reached its place, as fclose.
int close_output_name(FILE* stream);

// A character device for binary writing, or null when the path is anything else or missing:
// nothing is ever created, and the open does not wait for a carrier.
FILE* open_device(const char* path);

// The printer device, or null when there is no printer to print on (POSIX).
FILE* open_printer(const char* title);
