// The files the program reads: the data files of the current directory by their DOS names,
// and the logs named by paths as the user gave them.
#pragma once

#include <cstddef>
#include <cstdio>

#include "console/storage/storage.h"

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

// Why open_input_file gave null for this path.
open_problem input_file_problem(const char* path);

// Reads up to size bytes at offset of a stream that open_input_file gave, without moving the
// stream's own place; several threads may read so at once. The bytes read, 0 at the end, or
// -1 on an error or for a stream that cannot be read so (one in memory).
long long read_input_file_at(FILE* stream, long long offset, unsigned char* into, size_t size);

// Adds bytes at the end of the regular file at path and syncs them to the disk (storage's
// append_file): a link or any other name that is no regular file is not_a_regular_file, a
// missing one failed. A write that fails cuts the file back to the length it had.
save_result append_to_file(const char* path, const char* bytes, size_t length);

// The DOS name as a path here (on POSIX each backslash becomes '/'). Copies at most
// capacity - 1 bytes.
void dos_path(const char* name, char* path, size_t capacity);
