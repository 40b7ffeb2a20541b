/*
 * Builds file stamps from what fstat and lstat report. Both ways go through stamp_from, so the
 * stamp of a stream and that of a path can be compared.
 */
#include <sys/stat.h>

#include "console/storage/file_identity.h"

namespace {

file_stamp stamp_from(const struct stat& status) {
  file_stamp stamp{};
  stamp.exists = true;
  stamp.identity.device = static_cast<unsigned long long>(status.st_dev);
  stamp.identity.file = static_cast<unsigned long long>(status.st_ino);
  stamp.size = static_cast<long long>(status.st_size);
  // Whole nanoseconds: 2 s and 5 ns give 2000000005, so changes within one second can still
  // differ.
  stamp.changed = static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL +
                  static_cast<long long>(status.st_mtim.tv_nsec);
  return stamp;
}

}  // namespace

bool stamp_open_file(FILE* stream, file_stamp& stamp) {
  int fd = fileno(stream);
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0) {
    return false;
  }
  stamp = stamp_from(status);
  return true;
}

file_stamp stamp_of_path(const char* path) {
  struct stat status;
  if (lstat(path, &status) != 0) {
    return file_stamp{};
  }
  return stamp_from(status);
}
