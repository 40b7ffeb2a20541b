#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cerrno>
#include <cstring>

#include "console/files.h"
#include "console/terminal.h"
#include "text/ascii.h"

namespace {

const int PATH_CAPACITY = LINE_INPUT_MAX + 1;

}  // namespace

namespace {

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

void tune_allocator() {
#if defined(__GLIBC__)
  // Setting the threshold keeps glibc from raising it as blocks are freed, which would keep
  // the freed tables of a log's parts in its heaps.
  constexpr int PAGES_FROM = 128 * 1024;
  mallopt(M_MMAP_THRESHOLD, PAGES_FROM);
  // A heap for every thread would keep each thread's freed parts to itself; one for all of
  // them makes them wait for each other.
  constexpr int HEAPS = 4;
  mallopt(M_ARENA_MAX, HEAPS);
#endif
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

void output_path(const char* name, char* path, size_t capacity) {
  char typed[PATH_CAPACITY];
  dos_path(name, typed, sizeof typed);
  find_dos_spelling(typed, path, capacity);
}

bool output_file_exists(const char* name) {
  char path[PATH_CAPACITY];
  output_path(name, path, sizeof path);
  // Any directory entry counts, a dangling symbolic link too: writing would go through it.
  struct stat status;
  return lstat(path, &status) == 0;
}

namespace {

// O_NONBLOCK keeps the open itself from waiting (a serial port for its carrier, a FIFO for a
// reader); the writes that follow block as usual.
FILE* open_for_writing(const char* path, int flags, bool device) {
  int fd = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | flags, 0666);
  if (fd < 0) {
    return nullptr;
  }
  struct stat status;
  bool usable = fstat(fd, &status) == 0 && (!device || S_ISCHR(status.st_mode)) &&
                fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
  FILE* stream = usable ? fdopen(fd, "wb") : nullptr;
  if (stream == nullptr) {
    close(fd);
  }
  return stream;
}

}  // namespace

FILE* open_device(const char* path) {
  return open_for_writing(path, 0, true);
}

FILE* open_other_output(const char* path) {
  return open_for_writing(path, O_CREAT | O_TRUNC, false);
}

bool is_terminal_output(FILE* stream) {
  return isatty(fileno(stream)) == 1;
}

struct report_collector {
  std::unique_ptr<char[]> bytes{new char[REPORT_LIMIT + 1]};  // not cleared: only what is used
  FILE* stream = nullptr;
};

report_collector* make_report_collector() {
  return new report_collector;
}

void end_report_collector(report_collector* collector) {
  if (collector->stream != nullptr) {
    fclose(collector->stream);
  }
  delete collector;
}

FILE* start_collecting(report_collector& collector) {
  if (collector.stream != nullptr) {
    return nullptr;
  }
  collector.stream = fmemopen(collector.bytes.get(), REPORT_LIMIT + 1, "wb");
  return collector.stream;
}

const char* finish_collecting(report_collector& collector, size_t* length) {
  FILE* stream = collector.stream;
  collector.stream = nullptr;
  bool complete = stream != nullptr && fflush(stream) == 0 && ferror(stream) == 0;
  long end = complete ? ftell(stream) : -1;
  if (stream != nullptr && fclose(stream) != 0) {
    end = -1;
  }
  if (end < 0 || static_cast<size_t>(end) > REPORT_LIMIT) {
    *length = 0;
    return nullptr;
  }
  *length = static_cast<size_t>(end);
  return collector.bytes.get();
}
