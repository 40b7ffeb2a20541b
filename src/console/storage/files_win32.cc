// The files the program reads, on Windows.

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "console/storage/files.h"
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

open_problem input_file_problem(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    return error == ERROR_ACCESS_DENIED ? open_problem::no_permission
           : error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                   error == ERROR_INVALID_NAME
               ? open_problem::not_found
               : open_problem::not_regular;  // a device name (CON, NUL) has no attributes
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return open_problem::directory;
  }
  HANDLE handle =
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_ACCESS_DENIED ? open_problem::no_permission
                                                 : open_problem::other;
  }
  bool on_disk = GetFileType(handle) == FILE_TYPE_DISK;
  CloseHandle(handle);
  return on_disk ? open_problem::other : open_problem::not_regular;
}

long long read_input_file_at(FILE* stream, long long offset, unsigned char* into, size_t size) {
  int fd = _fileno(stream);
  HANDLE handle = fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || offset < 0) {
    return -1;
  }
  // The offset goes with the read. The handle's own place moves with it, but the stream is
  // read so only, once it is read so at all.
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(offset);
  place.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
  constexpr size_t MOST = 1 << 30;
  DWORD got = 0;
  if (!ReadFile(handle, into, static_cast<DWORD>(size < MOST ? size : MOST), &got, &place)) {
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return got;
}

// Both '\' and '/' separate directories here, and a drive letter is a drive: the name is
// the path as it stands.
void dos_path(const char* name, char* path, size_t capacity) {
  copy_bounded(path, capacity, name);
}

save_result append_to_file(const char* path, const char* bytes, size_t length) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return save_result::failed;
  }
  // A reparse point (a link, a junction) is refused as the safe replace refuses it.
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return save_result::not_a_regular_file;
  }
  HANDLE handle = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return save_result::failed;
  }
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return save_result::not_a_regular_file;
  }
  LARGE_INTEGER old_size{};
  LARGE_INTEGER none{};
  bool sized = GetFileSizeEx(handle, &old_size) != 0;
  bool written = sized && SetFilePointerEx(handle, none, nullptr, FILE_END) != 0;
  for (size_t done = 0; written && done < length;) {
    size_t left = length - done;
    DWORD wanted = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD count = 0;
    if (WriteFile(handle, bytes + done, wanted, &count, nullptr) == 0 || count == 0) {
      written = false;
      break;
    }
    done += count;
  }
  bool synced = written && FlushFileBuffers(handle) != 0;
  if (!synced && sized && SetFilePointerEx(handle, old_size, nullptr, FILE_BEGIN) != 0 &&
      SetEndOfFile(handle) != 0) {
    FlushFileBuffers(handle);  // a half record would be a broken one for the next reading
  }
  bool closed = CloseHandle(handle) != 0;
  return synced && closed ? save_result::saved : save_result::failed;
}
