// Which file an open stream reads, as the system knows it.
#pragma once

#include <cstdio>

#include "console/storage/storage.h"

// The identity, size and time of change of the file that stream reads; false for a stream
// that is no file of the system (one in memory) or when the system does not tell.
bool stamp_open_file(FILE* stream, file_stamp& stamp);

// The same of the file that path names, not followed if it is a link; exists is false when
// there is none.
file_stamp stamp_of_path(const char* path);

// The device and file number of the file that stream reads; false as for its stamp.
inline bool identify_open_file(FILE* stream, file_identity& identity) {
  file_stamp stamp{};
  if (!stamp_open_file(stream, stamp)) {
    return false;
  }
  identity = stamp.identity;
  return true;
}
