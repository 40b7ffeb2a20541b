#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "console/replace_file.h"
#include "text/ascii.h"

namespace {

const int PATH_CAPACITY = PATH_MAX;
const int MAX_LINKS = 40;  // as the kernel's own limit for one path
const char TEMPORARY_SUFFIX[] = ".XXXXXX";

// The one replacement under way. The signal handler reads the temporary file's name: it is
// complete before temporary_named is set, and the flag goes down only once the name is gone.
struct replacement {
  file_steps* steps = nullptr;
  int fd = -1;
  bool failed = false;
  char target[PATH_CAPACITY] = {};
  char temporary[PATH_CAPACITY] = {};
};

replacement active;
volatile sig_atomic_t temporary_named = 0;

// The directory part of path, with its final '/', and its length; "" for a bare name.
size_t directory_length(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash == nullptr ? 0 : static_cast<size_t>(slash - path) + 1;
}

// Appends text to path (of length used); false when it does not fit.
bool append(char* path, size_t used, const char* text) {
  size_t length = strlen(text);
  if (used + length >= PATH_CAPACITY) {
    return false;
  }
  memcpy(path + used, text, length + 1);
  return true;
}

enum class name_kind { regular, missing, other, unusable };

// Follows path's symbolic links (under link_rule::follow) to the name that is to be replaced,
// in target, and tells what is there. status gets the regular file's status.
name_kind resolve(const char* path, link_rule links, char* target, struct stat& status) {
  if (!append(target, 0, path)) {
    return name_kind::unusable;
  }
  for (int depth = 0; depth <= MAX_LINKS; depth++) {
    if (lstat(target, &status) != 0) {
      return errno == ENOENT ? name_kind::missing : name_kind::unusable;
    }
    if (S_ISREG(status.st_mode)) {
      return name_kind::regular;
    }
    if (!S_ISLNK(status.st_mode) || links == link_rule::refuse) {
      return name_kind::other;
    }
    char link[PATH_CAPACITY];
    ssize_t length = readlink(target, link, sizeof link - 1);
    if (length < 0) {
      return name_kind::unusable;
    }
    link[length] = 0;
    // A relative link leads from the link's own directory.
    size_t kept = link[0] == '/' ? 0 : directory_length(target);
    if (!append(target, kept, link)) {
      return name_kind::unusable;
    }
  }
  return name_kind::unusable;  // a loop of links
}

mode_t new_file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Makes the temporary file beside target, with the mode and (where allowed) the owner of the
// file it replaces.
bool create_temporary(replacement& r, name_kind kind, const struct stat& status) {
  size_t directory = directory_length(r.target);
  memcpy(r.temporary, r.target, directory);
  r.temporary[directory] = 0;
  // A hidden name, so that a listing of the directory does not show it while it is written.
  if (!append(r.temporary, directory, ".") ||
      !append(r.temporary, directory + 1, r.target + directory) ||
      !append(r.temporary, strlen(r.temporary), TEMPORARY_SUFFIX)) {
    return false;
  }
  r.fd = mkostemp(r.temporary, O_CLOEXEC);
  if (r.fd < 0) {
    return false;
  }
  temporary_named = 1;
  mode_t mode = kind == name_kind::regular ? status.st_mode & 07777 : new_file_mode();
  if (kind == name_kind::regular && (status.st_uid != geteuid() || status.st_gid != getegid())) {
    if (fchown(r.fd, status.st_uid, status.st_gid) != 0) {
      // Only root may give a file away: the new file is then the writer's own.
    }
  }
  return fchmod(r.fd, mode) == 0;
}

void remove_temporary(replacement& r) {
  if (r.fd >= 0) {
    close(r.fd);
    r.fd = -1;
  }
  unlink(r.temporary);
  temporary_named = 0;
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

replace_result begin(replacement& r, const char* path, link_rule links, file_steps& steps) {
  if (r.fd >= 0) {
    return replace_result::failed;  // one at a time
  }
  struct stat status {};
  name_kind kind = resolve(path, links, r.target, status);
  if (kind == name_kind::other) {
    return replace_result::not_regular;
  }
  if (kind == name_kind::unusable || (kind == name_kind::regular && !writable(r.target))) {
    return replace_result::failed;
  }
  r.steps = &steps;
  r.failed = false;
  if (!create_temporary(r, kind, status)) {
    remove_temporary(r);
    return replace_result::failed;
  }
  return replace_result::replaced;
}

bool write_all(replacement& r, const char* bytes, size_t length) {
  while (length > 0 && !r.failed) {
    long written = r.steps->write(r.fd, bytes, length);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      r.failed = true;
      break;
    }
    bytes += written;
    length -= static_cast<size_t>(written);
  }
  return !r.failed;
}

// Syncs and renames the temporary file over the target; removes it on any failure.
bool finish(replacement& r) {
  bool done = !r.failed && r.steps->sync(r.fd);
  int fd = r.fd;
  r.fd = -1;
  done = close(fd) == 0 && done;
  if (done && rename(r.temporary, r.target) == 0) {
    temporary_named = 0;
    // The rename itself reaches the disk with the directory.
    char directory[PATH_CAPACITY];
    size_t length = directory_length(r.target);
    memcpy(directory, r.target, length);
    directory[length] = 0;
    int directory_fd = open(length == 0 ? "." : directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory_fd >= 0) {
      fsync(directory_fd);
      close(directory_fd);
    }
    return true;
  }
  remove_temporary(r);
  return false;
}

}  // namespace

long file_steps::write(int fd, const char* bytes, size_t length) {
  return ::write(fd, bytes, length);
}

bool file_steps::sync(int fd) {
  return fsync(fd) == 0;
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
  if (temporary_named != 0) {
    unlink(active.temporary);
    temporary_named = 0;
  }
}
