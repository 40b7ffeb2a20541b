// The system calls of a replacement on Windows: the temporary file takes the old file's place
// with ReplaceFileA, which keeps its attributes and security; a new file is moved into place
// with MoveFileExA. A name that is a reparse point (a symbolic link, a junction) is not
// followed: it counts as not regular.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>

#include "console/storage/replace_file.h"
#include "text/ascii.h"

namespace replace_steps {

// A whole path: ReplaceFileA does not put a file given by a bare name in place.
target_kind find_target(const char* path, link_rule, char* target, size_t capacity) {
  DWORD length = GetFullPathNameA(path, static_cast<DWORD>(capacity), target, nullptr);
  if (length == 0 || length >= capacity) {
    return target_kind::unusable;
  }
  DWORD attributes = GetFileAttributesA(target);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return GetLastError() == ERROR_FILE_NOT_FOUND ? target_kind::missing : target_kind::unusable;
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return target_kind::other;
  }
  HANDLE handle = CreateFileA(target, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return target_kind::unusable;
  }
  bool disk = GetFileType(handle) == FILE_TYPE_DISK;
  CloseHandle(handle);
  if (!disk) {
    return target_kind::other;
  }
  return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? target_kind::unusable : target_kind::regular;
}

int create_temporary(const char* target, bool, char* temporary, size_t capacity) {
  char directory[REPLACE_PATH_CAPACITY];
  copy_bounded(directory, sizeof directory, target);
  char* end = directory;
  for (char* at = directory; *at != 0; at++) {
    if (*at == '\\' || *at == '/' || *at == ':') {
      end = at + 1;
    }
  }
  *end = 0;
  // GetTempFileNameA makes the file, with a name no other has, in a buffer of MAX_PATH.
  char name[MAX_PATH + 1];
  if (capacity <= MAX_PATH ||
      GetTempFileNameA(directory[0] != 0 ? directory : ".", "kun", 0, name) == 0) {
    return -1;
  }
  copy_bounded(temporary, capacity, name);
  // FILE_SHARE_DELETE: when the console window is closed in the middle of a report, the
  // control handler's thread removes the file while this one still writes it.
  HANDLE handle = CreateFileA(temporary, GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                              TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return -1;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
  if (fd < 0) {
    CloseHandle(handle);
  }
  return fd;
}

bool close_file(int fd) {
  return _close(fd) == 0;
}

bool put_in_place(const char* temporary, const char* target, bool exists) {
  return exists ? ReplaceFileA(target, temporary, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                               nullptr) != 0
                : MoveFileExA(temporary, target,
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void remove_file(const char* path) {
  DeleteFileA(path);
}

}  // namespace replace_steps

long file_steps::write(int fd, const char* bytes, size_t length) {
  unsigned int count = length > 0x40000000 ? 0x40000000 : static_cast<unsigned int>(length);
  return _write(fd, bytes, count);
}

bool file_steps::sync(int fd) {
  return _commit(fd) == 0;
}
