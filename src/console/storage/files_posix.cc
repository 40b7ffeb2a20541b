#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/limits.h"
#include "console/storage/files.h"
#include "text/ascii.h"

namespace {

const int PATH_CAPACITY = LINE_INPUT_MAX + 1;

// Only a regular file is data: a FIFO, a device or a directory would hang the start-up or
// never end, so it counts as missing. O_NONBLOCK keeps the open of a FIFO from waiting.
FILE* open_regular_file(const char* name) {
  int fd = open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return nullptr;
  }
  struct stat status;
  FILE* file = nullptr;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    file = fdopen(fd, "rb");
  }
  if (file == nullptr) {
    close(fd);
  }
  return file;
}

}  // namespace

FILE* open_input_file(const char* path) {
  return open_regular_file(path);
}

open_problem input_file_problem(const char* path) {
  struct stat status;
  if (stat(path, &status) != 0) {
    return errno == EACCES                       ? open_problem::no_permission
           : errno == ENOENT || errno == ENOTDIR ? open_problem::not_found
                                                 : open_problem::other;
  }
  if (S_ISDIR(status.st_mode)) {
    return open_problem::directory;
  }
  if (!S_ISREG(status.st_mode)) {
    return open_problem::not_regular;
  }
  return access(path, R_OK) != 0 ? open_problem::no_permission : open_problem::other;
}

long long read_input_file_at(FILE* stream, long long offset, unsigned char* into, size_t size) {
  int fd = fileno(stream);
  if (fd < 0 || offset < 0) {
    return -1;
  }
  for (;;) {
    ssize_t got = pread(fd, into, size, static_cast<off_t>(offset));
    if (got >= 0 || errno != EINTR) {
      return got;
    }
  }
}

void find_dos_spelling(const char* path, char* found, size_t capacity) {
  copy_bounded(found, capacity, path);
  struct stat status;
  if (lstat(path, &status) == 0) {
    return;  // the name is there: no other spelling of it is looked for
  }
  const char* slash = strrchr(path, '/');
  const char* name = slash == nullptr ? path : slash + 1;
  size_t directory_length = static_cast<size_t>(name - path);
  char directory[PATH_CAPACITY];
  copy_bounded(directory, sizeof directory, directory_length == 0 ? "." : path);
  if (directory_length > 0 && directory_length < sizeof directory) {
    directory[directory_length] = 0;
  }
  DIR* entries = opendir(directory);
  if (entries == nullptr) {
    return;
  }
  while (const dirent* entry = readdir(entries)) {
    if (strlen(entry->d_name) == strlen(name) &&
        starts_with_ignoring_ascii_case(entry->d_name, name)) {
      if (directory_length < capacity) {
        copy_bounded(found + directory_length, capacity - directory_length, entry->d_name);
      }
      break;
    }
  }
  closedir(entries);
}

FILE* open_data_file_by_dos_name(const char* name) {
  char spelling[PATH_CAPACITY];
  find_dos_spelling(name, spelling, sizeof spelling);
  return open_regular_file(spelling);
}

void dos_path(const char* name, char* path, size_t capacity) {
  size_t n = 0;
  for (; n + 1 < capacity && name[n] != 0; n++) {
    path[n] = name[n] == '\\' ? '/' : name[n];
  }
  path[n] = 0;
}

save_result append_to_file(const char* path, const char* bytes, size_t length) {
  // O_NOFOLLOW: a link is refused as the safe replace refuses it, not written through;
  // O_NONBLOCK: a FIFO of the name is not waited for.
  int fd = open(path, O_WRONLY | O_APPEND | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    struct stat status;
    bool other = errno == ELOOP || (lstat(path, &status) == 0 && !S_ISREG(status.st_mode));
    return other ? save_result::not_a_regular_file : save_result::failed;
  }
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return save_result::not_a_regular_file;
  }
  bool written = true;
  for (size_t done = 0; done < length;) {
    ssize_t count = write(fd, bytes + done, length - done);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      written = false;
      break;
    }
    done += static_cast<size_t>(count);
  }
  bool synced = written && fsync(fd) == 0;
  if (!synced && ftruncate(fd, status.st_size) == 0) {
    fsync(fd);  // a half record would be a broken one for the next reading
  }
  bool closed = close(fd) == 0;
  return synced && closed ? save_result::saved : save_result::failed;
}
