// The system's print library, loaded only when a report is first printed.
#pragma once

// The run-time name of the print library (its soname); the build may name another.
#ifndef CUPS_LIBRARY_FILE
#define CUPS_LIBRARY_FILE "libcups.so.2"
#endif

// Whether the library of that file name loads and has every function that printing calls.
bool print_library_loads(const char* file_name);
