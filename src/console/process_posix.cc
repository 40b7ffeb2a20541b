#include <sched.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/process.h"

namespace {

// The first line of a small system file, or false.
bool read_first_line(const char* path, char* line, size_t capacity) {
  FILE* file = fopen(path, "r");
  if (file == nullptr) {
    return false;
  }
  bool read = fgets(line, static_cast<int>(capacity), file) != nullptr;
  fclose(file);
  return read;
}

// The decimal number that text begins with (blanks before it allowed) in number; false where it
// begins with none. *end, when given, is where the number ends.
bool number_at(const char* text, long long& number, const char** end = nullptr) {
  char* after = nullptr;
  errno = 0;
  number = strtoll(text, &after, 10);
  if (after == text || errno != 0) {
    return false;
  }
  if (end != nullptr) {
    *end = after;
  }
  return true;
}

// The CPUs a quota of `quota` in each `period` gives, rounded up; 0 for no quota.
int cpus_of_quota(long long quota, long long period) {
  if (quota <= 0 || period <= 0) {
    return 0;
  }
  return static_cast<int>((quota + period - 1) / period);
}

// Whether the comma-separated controllers from first to end name "cpu".
bool names_cpu(const char* first, const char* end) {
  for (const char* name = first; name < end;) {
    const char* comma = name;
    while (comma < end && *comma != ',') {
      comma++;
    }
    if (comma - name == 3 && strncmp(name, "cpu", 3) == 0) {
      return true;
    }
    name = comma + 1;
  }
  return false;
}

// The quota of this process's control group (version 2's cpu.max, else version 1's cfs
// files) as CPUs; 0 where there is none or it cannot be told.
int cpus_of_control_group() {
  FILE* groups = fopen("/proc/self/cgroup", "r");
  if (groups == nullptr) {
    return 0;
  }
  char line[512];
  char unified[512] = "";
  char cpu_group[512] = "";
  while (fgets(line, sizeof line, groups) != nullptr) {
    line[strcspn(line, "\n")] = 0;
    const char* controllers = strchr(line, ':');
    const char* path = controllers == nullptr ? nullptr : strchr(controllers + 1, ':');
    if (path == nullptr) {
      continue;
    }
    if (strncmp(line, "0::", 3) == 0) {
      snprintf(unified, sizeof unified, "%s", path + 1);
    } else if (names_cpu(controllers + 1, path)) {
      snprintf(cpu_group, sizeof cpu_group, "%s", path + 1);
    }
  }
  fclose(groups);
  char file[700];
  char value[128];
  if (cpu_group[0] != 0) {
    long long quota = 0;
    long long period = 0;
    snprintf(file, sizeof file, "/sys/fs/cgroup/cpu%s/cpu.cfs_quota_us", cpu_group);
    bool has_quota = read_first_line(file, value, sizeof value) && number_at(value, quota);
    snprintf(file, sizeof file, "/sys/fs/cgroup/cpu%s/cpu.cfs_period_us", cpu_group);
    if (has_quota && read_first_line(file, value, sizeof value) && number_at(value, period)) {
      return cpus_of_quota(quota, period);
    }
  }
  snprintf(file, sizeof file, "/sys/fs/cgroup%s/cpu.max", unified);
  long long quota = 0;
  long long period = 0;
  const char* after_quota = nullptr;
  if (read_first_line(file, value, sizeof value) && number_at(value, quota, &after_quota) &&
      number_at(after_quota, period)) {
    return cpus_of_quota(quota, period);  // "max 100000" reads no quota
  }
  return 0;
}

}  // namespace

int usable_processors() {
  int cpus = 1;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    cpus = CPU_COUNT(&allowed);
  }
  int quota = cpus_of_control_group();
  if (quota > 0 && quota < cpus) {
    cpus = quota;
  }
  return cpus > 0 ? cpus : 1;
}

void tune_allocator(int processors) {
#if defined(__GLIBC__)
  if (processors <= 1) {
    // Blocks of up to 2 MB (the tables of a log of some 100,000 records) from the heap, and
    // as much freed at its top kept there; larger ones the system's pages, given back when
    // freed, so that a very long log's tables are not held twice as they grow.
    constexpr int HEAP_UP_TO = 2 << 20;
    mallopt(M_MMAP_THRESHOLD, HEAP_UP_TO);
    mallopt(M_TRIM_THRESHOLD, HEAP_UP_TO);
    return;
  }
  // Setting the threshold keeps glibc from raising it as blocks are freed, which would keep
  // the freed tables of a log's parts in its heaps.
  constexpr int PAGES_FROM = 128 * 1024;
  mallopt(M_MMAP_THRESHOLD, PAGES_FROM);
  // A heap for every thread would keep each thread's freed parts to itself; one for all of
  // them makes them wait for each other.
  constexpr int HEAPS = 4;
  mallopt(M_ARENA_MAX, HEAPS);
#else
  (void)processors;
#endif
}
