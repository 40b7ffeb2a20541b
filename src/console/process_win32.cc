#include <windows.h>

#include "console/process.h"

int usable_processors() {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask)) {
    return 1;
  }
  int cpus = 0;
  for (DWORD_PTR mask = process_mask; mask != 0; mask &= mask - 1) {
    cpus++;
  }
  return cpus > 0 ? cpus : 1;
}

void tune_allocator(int) {
  // The Windows heap gives large blocks back by itself.
}
