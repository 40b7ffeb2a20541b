// The files and devices a report goes to, by the names the user gives them.
#pragma once

#include <cstddef>
#include <cstdio>

// Whether a file of this output name exists, readable or not (matched as find_dos_spelling
// does, but on Windows, whose names ignore case anyway).
bool output_file_exists(const char* name);

// A character device for binary writing, or null when the path is anything else or missing:
// nothing is ever created, and the open does not wait for a carrier.
FILE* open_device(const char* path);

// The path that an output name stands for here, in the spelling of an existing entry of its
// directory when only one that differs in case is there.
void output_path(const char* name, char* path, size_t capacity);

// A name that is not a regular file (a device, a FIFO) opened for writing the report as it
// is, without waiting for a reader; null when that cannot be done.
FILE* open_other_output(const char* path);

// Whether an open output is a terminal, which shows a report as the screen does.
bool is_terminal_output(FILE* stream);

// The line end of the text files that today's editors of this system read: LF, or on Windows,
// for Notepad, CR LF.
const char* text_file_line_end();
