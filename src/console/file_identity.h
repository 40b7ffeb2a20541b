// Which file an open stream reads, as the system knows it.
#pragma once

#include <cstdio>

#include "console/storage.h"

// The device and file number of the file that stream reads; false for a stream that is no
// file of the system (one in memory) or when the system does not tell.
bool identify_open_file(FILE* stream, file_identity& identity);
