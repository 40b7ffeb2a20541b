/*
 * Identifies an open stream by the device and inode numbers from fstat; a stream without a
 * descriptor gives false.
 */
#include <sys/stat.h>

#include "console/file_identity.h"

bool identify_open_file(FILE* stream, file_identity& identity) {
  int fd = fileno(stream);
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0) {
    return false;
  }
  identity.device = static_cast<unsigned long long>(status.st_dev);
  identity.file = static_cast<unsigned long long>(status.st_ino);
  return true;
}
