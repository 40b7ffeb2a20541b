// Streams over Windows handles, for the Windows platform files.
#pragma once

#include <windows.h>

#include <cstdio>

// A stream over an open handle, which it then owns; null (and the handle closed) on failure.
FILE* stream_of_handle(HANDLE handle, const char* mode);

// The wide form of code page 437 bytes: each becomes the Unicode character it shows as.
// Returns how many characters were written to out (at most capacity).
size_t wide_from_cp437(const char* bytes, size_t length, wchar_t* out, size_t capacity);
