// The system calls of a replacement on POSIX: links followed by hand (the temporary file goes
// beside the file they lead to), mkostemp for the temporary file and rename(2) over the file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/storage/replace_file.h"

namespace {

const int MAX_LINKS = 40;  // as the kernel's own limit for one path
const char TEMPORARY_SUFFIX[] = ".XXXXXX";

// The directory part of path, with its final '/', and its length; "" for a bare name.
size_t directory_length(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash == nullptr ? 0 : static_cast<size_t>(slash - path) + 1;
}

// Appends text to path (of length used, in capacity bytes); false when it does not fit.
bool append(char* path, size_t used, size_t capacity, const char* text) {
  size_t length = strlen(text);
  if (used + length >= capacity) {
    return false;
  }
  memcpy(path + used, text, length + 1);
  return true;
}

// A file that may not be written is not replaced either, as opening it for writing would fail.
bool writable(const char* target) {
  int fd = open(target, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  close(fd);
  return true;
}

mode_t new_file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

namespace replace_steps {

target_kind find_target(const char* path, link_rule links, char* target, size_t capacity) {
  // A name with no last part has no file to replace: the temporary file would be made and the
  // rename fail only at the end.
  if (path[0] == 0 || path[strlen(path) - 1] == '/' || !append(target, 0, capacity, path)) {
    return target_kind::unusable;
  }
  for (int depth = 0; depth <= MAX_LINKS; depth++) {
    struct stat status {};
    if (lstat(target, &status) != 0) {
      return errno == ENOENT ? target_kind::missing : target_kind::unusable;
    }
    if (S_ISREG(status.st_mode)) {
      return writable(target) ? target_kind::regular : target_kind::unusable;
    }
    if (!S_ISLNK(status.st_mode) || links == link_rule::refuse) {
      return target_kind::other;
    }
    char link[REPLACE_PATH_CAPACITY];
    ssize_t length = readlink(target, link, sizeof link - 1);
    if (length < 0) {
      return target_kind::unusable;
    }
    link[length] = 0;
    // A relative link leads from the link's own directory.
    size_t kept = link[0] == '/' ? 0 : directory_length(target);
    if (!append(target, kept, capacity, link)) {
      return target_kind::unusable;
    }
  }
  return target_kind::unusable;  // a loop of links
}

int create_temporary(const char* target, bool exists, char* temporary, size_t capacity) {
  char name[REPLACE_PATH_CAPACITY];
  size_t directory = directory_length(target);
  if (directory >= sizeof name) {
    return -1;
  }
  memcpy(name, target, directory);
  name[directory] = 0;
  // A hidden name, so that a listing of the directory does not show it while it is written.
  if (!append(name, directory, sizeof name, ".") ||
      !append(name, directory + 1, sizeof name, target + directory) ||
      !append(name, strlen(name), sizeof name, TEMPORARY_SUFFIX) || strlen(name) >= capacity) {
    return -1;
  }
  int fd = mkostemp(name, O_CLOEXEC);
  if (fd < 0) {
    return -1;
  }
  memcpy(temporary, name, strlen(name) + 1);
  struct stat status {};
  bool carried = exists && stat(target, &status) == 0;
  mode_t mode = carried ? status.st_mode & 07777 : new_file_mode();
  if (carried && (status.st_uid != geteuid() || status.st_gid != getegid())) {
    if (fchown(fd, status.st_uid, status.st_gid) != 0) {
      // Only root may give a file away: the new file is then the writer's own.
    }
  }
  if (fchmod(fd, mode) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool close_file(int fd) {
  return close(fd) == 0;
}

bool put_in_place(const char* temporary, const char* target, bool) {
  if (rename(temporary, target) != 0) {
    return false;
  }
  // The rename itself reaches the disk with the directory.
  char directory[REPLACE_PATH_CAPACITY];
  size_t length = directory_length(target);
  memcpy(directory, target, length);
  directory[length] = 0;
  int directory_fd = open(length == 0 ? "." : directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_fd >= 0) {
    fsync(directory_fd);
    close(directory_fd);
  }
  return true;
}

void remove_file(const char* path) {
  unlink(path);
}

}  // namespace replace_steps

long file_steps::write(int fd, const char* bytes, size_t length) {
  return ::write(fd, bytes, length);
}

bool file_steps::sync(int fd) {
  return fsync(fd) == 0;
}
