#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/limits.h"
#include "console/output/output_files.h"
#include "console/storage/files.h"

namespace {

const int PATH_CAPACITY = LINE_INPUT_MAX + 1;

}  // namespace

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

const char* text_file_line_end() {
  return "\n";
}
