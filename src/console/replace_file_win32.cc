// On Windows the temporary file takes the old file's place with ReplaceFileA, which keeps its
// attributes and security; a new file is moved into place with MoveFileExA. A name that is a
// reparse point (a symbolic link, a junction) is not followed: it counts as not regular.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>

#include "console/replace_file.h"
#include "text/ascii.h"

namespace {

const size_t PATH_CAPACITY = MAX_PATH + 1;

struct replacement {
  file_steps* steps = nullptr;
  int fd = -1;
  bool failed = false;
  bool exists = false;
  char target[PATH_CAPACITY] = {};
  char temporary[PATH_CAPACITY] = {};
};

replacement active;
volatile LONG temporary_named = 0;

// What is at path: a regular file on disk, nothing, or something else.
enum class name_kind { regular, missing, other, unusable };

name_kind classify(const char* path, bool& read_only) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? name_kind::missing : name_kind::unusable;
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return name_kind::other;
  }
  read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return name_kind::unusable;
  }
  bool disk = GetFileType(handle) == FILE_TYPE_DISK;
  CloseHandle(handle);
  return disk ? name_kind::regular : name_kind::other;
}

void remove_temporary(replacement& r) {
  if (r.fd >= 0) {
    _close(r.fd);
    r.fd = -1;
  }
  DeleteFileA(r.temporary);
  InterlockedExchange(&temporary_named, 0);
}

bool create_temporary(replacement& r) {
  char directory[PATH_CAPACITY];
  copy_bounded(directory, sizeof directory, r.target);
  char* end = directory;
  for (char* at = directory; *at != 0; at++) {
    if (*at == '\\' || *at == '/' || *at == ':') {
      end = at + 1;
    }
  }
  *end = 0;
  // GetTempFileNameA makes the file, with a name no other has.
  if (GetTempFileNameA(directory[0] != 0 ? directory : ".", "kun", 0, r.temporary) == 0) {
    return false;
  }
  InterlockedExchange(&temporary_named, 1);
  // FILE_SHARE_DELETE: when the console window is closed in the middle of a report, the
  // control handler's thread removes the file while this one still writes it.
  HANDLE handle = CreateFileA(r.temporary, GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                              TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return false;
  }
  r.fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
  if (r.fd < 0) {
    CloseHandle(handle);
    return false;
  }
  return true;
}

replace_result begin(replacement& r, const char* path, link_rule, file_steps& steps) {
  if (r.fd >= 0) {
    return replace_result::failed;
  }
  // A whole path: ReplaceFileA does not put a file given by a bare name in place.
  DWORD length = GetFullPathNameA(path, sizeof r.target, r.target, nullptr);
  if (length == 0 || length >= sizeof r.target) {
    return replace_result::failed;
  }
  bool read_only = false;
  name_kind kind = classify(r.target, read_only);
  if (kind == name_kind::other) {
    return replace_result::not_regular;
  }
  if (kind == name_kind::unusable || read_only) {
    return replace_result::failed;
  }
  r.exists = kind == name_kind::regular;
  r.steps = &steps;
  r.failed = false;
  if (!create_temporary(r)) {
    remove_temporary(r);
    return replace_result::failed;
  }
  return replace_result::replaced;
}

bool write_all(replacement& r, const char* bytes, size_t length) {
  while (length > 0 && !r.failed) {
    long written = r.steps->write(r.fd, bytes, length);
    if (written <= 0) {
      r.failed = true;
      break;
    }
    bytes += written;
    length -= static_cast<size_t>(written);
  }
  return !r.failed;
}

// Puts the closed temporary file in place when done is true; removes it otherwise.
bool put_in_place(replacement& r, bool done) {
  if (done) {
    done = r.exists ? ReplaceFileA(r.target, r.temporary, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                   nullptr, nullptr) != 0
                    : MoveFileExA(r.temporary, r.target,
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  if (done) {
    InterlockedExchange(&temporary_named, 0);
    return true;
  }
  remove_temporary(r);
  return false;
}

bool finish(replacement& r) {
  bool done = !r.failed && r.steps->sync(r.fd);
  done = _close(r.fd) == 0 && done;
  r.fd = -1;
  return put_in_place(r, done);
}

}  // namespace

long file_steps::write(int fd, const char* bytes, size_t length) {
  unsigned int count = length > 0x40000000 ? 0x40000000 : static_cast<unsigned int>(length);
  return _write(fd, bytes, count);
}

bool file_steps::sync(int fd) {
  return _commit(fd) == 0;
}

file_steps& system_file_steps() {
  static file_steps steps;
  return steps;
}

replace_result replace_file(const char* path, const char* bytes, size_t length, link_rule links,
                            file_steps& steps) {
  replace_result result = begin(active, path, links, steps);
  if (result != replace_result::replaced) {
    return result;
  }
  write_all(active, bytes, length);
  return finish(active) ? replace_result::replaced : replace_result::failed;
}

replace_result begin_replacement(const char* path, link_rule links, file_steps& steps) {
  return begin(active, path, links, steps);
}

bool finish_replacement(const char* bytes, size_t length) {
  if (active.fd < 0) {
    return false;
  }
  write_all(active, bytes, length);
  return finish(active);
}

void abandon_replacement() {
  if (active.fd >= 0) {
    remove_temporary(active);
  }
}

void remove_unfinished_replacement() {
  if (InterlockedCompareExchange(&temporary_named, 0, 1) == 1) {
    DeleteFileA(active.temporary);
  }
}
