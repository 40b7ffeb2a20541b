// Data files and output files and devices on Windows.

#include <io.h>
#include <windows.h>

#include "console/devices.h"
#include "console/files.h"
#include "console/streams_win32.h"
#include "console/terminal.h"
#include "text/ascii.h"

namespace {

// Only a file on disk is data: a device (CON, NUL, a port) or a pipe of that name would hang
// the start-up or never end, so it counts as missing.
bool is_disk_file(FILE* file) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  return GetFileType(handle) == FILE_TYPE_DISK;
}

}  // namespace

// Windows file names ignore case already.
void find_dos_spelling(const char* path, char* found, size_t capacity) {
  copy_bounded(found, capacity, path);
}

FILE* open_data_file_by_dos_name(const char* name) {
  DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return nullptr;
  }
  FILE* file = fopen(name, "rb");
  if (file != nullptr && !is_disk_file(file)) {
    fclose(file);
    return nullptr;
  }
  return file;
}

FILE* open_input_file(const char* path) {
  return open_data_file_by_dos_name(path);
}

// Both '\' and '/' separate directories here, and a drive letter is a drive: the name is
// the path as it stands.
void dos_path(const char* name, char* path, size_t capacity) {
  copy_bounded(path, capacity, name);
}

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

FILE* open_output_name(const char* name, const char*, file_steps& steps) {
  if (const device* named = find_device(name)) {
    switch (named->kind) {
      case device_kind::port:
        return open_device(named->path);
      case device_kind::printer:
      case device_kind::console:
        return nullptr;  // the console opens these streams itself
    }
  }
  replace_result result;
  FILE* stream = open_replacing_stream(name, link_rule::follow, steps, &result);
  if (result == replace_result::not_regular) {
    stream = fopen(name, "wb");  // a device or a pipe of that name takes the report as it is
  }
  return stream;
}

int close_output_name(FILE* stream) {
  return close_replacing_stream(stream);
}
