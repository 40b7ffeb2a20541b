// Data files and output files and devices on this system.
#pragma once

#include <cstdio>

// The file of the current directory with this name, or failing that one whose name matches it
// without regard to ASCII case (DOS names are case-insensitive); null when there is none.
FILE* open_data_file_by_dos_name(const char* name);

// A file named by a path as the user gave it (a log on the command line), for binary reading;
// null unless it is a regular file. Nothing is created, and a FIFO is not waited for.
FILE* open_input_file(const char* path);

// Replaces a file of the current directory, found by its name without regard to case, by
// bytes, so that either the old file or the whole new one is there; a name that is a link, a
// device or a directory is left alone.
enum class save_result;
save_result save_user_file(const char* name, const char* bytes, size_t length);

// The DOS name as a path here (on POSIX each backslash becomes '/'). Copies at most
// capacity - 1 bytes.
void dos_path(const char* name, char* path, size_t capacity);

// Whether a file of this output name exists, readable or not.
bool output_file_exists(const char* name);

// Opens an output name for binary writing: a DOS device or a file; null when it cannot be
// opened, and for the devices whose streams the console opens itself (con everywhere, and on
// Windows the printer too). The title names the report for a print job.
FILE* open_output_name(const char* name, const char* title);

// A character device for binary writing, or null when the path is anything else or missing:
// nothing is ever created, and the open does not wait for a carrier.
FILE* open_device(const char* path);

// The printer device, or null when there is no printer to print on (POSIX).
FILE* open_printer(const char* title);
