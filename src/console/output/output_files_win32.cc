#include <windows.h>

#include <cstdio>

#include "console/output/output_files.h"
#include "console/output/streams_win32.h"
#include "text/ascii.h"

bool output_file_exists(const char* name) {
  return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;
}

FILE* open_device(const char* path) {
  // OPEN_EXISTING: a port that is not there is never created.
  HANDLE handle = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return nullptr;
  }
  if (GetFileType(handle) != FILE_TYPE_CHAR) {
    CloseHandle(handle);
    return nullptr;
  }
  return stream_of_handle(handle, "wb");
}

void output_path(const char* name, char* path, size_t capacity) {
  copy_bounded(path, capacity, name);
}

FILE* open_other_output(const char* path) {
  return fopen(path, "wb");  // a device or a pipe of that name takes the report as it is
}

// The Windows console is reached only through its own calls: no other name shows a report.
bool is_terminal_output(FILE*) {
  return false;
}

const char* text_file_line_end() {
  return "\r\n";
}
