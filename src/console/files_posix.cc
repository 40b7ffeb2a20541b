#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "console/console.h"
#include "console/devices.h"
#include "console/files.h"
#include "data/line_reader.h"

namespace {

const int PATH_CAPACITY = LINE_INPUT_MAX + 1;

ssize_t write_to_console(void* cookie, const char* bytes, size_t length) {
  static_cast<console*>(cookie)->write(bytes, length);
  return static_cast<ssize_t>(length);
}

FILE* open_console_stream(console& con) {
  cookie_io_functions_t functions{};
  functions.write = write_to_console;
  return fopencookie(&con, "wb", functions);
}

// What each entry of device_names stands for here, in the same order.
const char* const device_paths[DEVICE_COUNT] = {
    "/dev/ttyS0",  // aux
    nullptr,       // con: this console
    nullptr,       // prn: the printer
    nullptr,       // lpt1: the printer
    "/dev/lp1",    // lpt2
    "/dev/ttyS0",  // com1
    "/dev/ttyS1",  // com2
    "/dev/ttyS2",  // com3
};
const int DEVICE_CON = 1;

}  // namespace

FILE* open_data_file_by_dos_name(const char* name) {
  FILE* file = fopen(name, "rb");
  if (file != nullptr) {
    return file;
  }
  DIR* directory = opendir(".");
  if (directory == nullptr) {
    return nullptr;
  }
  while (const dirent* entry = readdir(directory)) {
    if (strlen(entry->d_name) == strlen(name) &&
        starts_with_ignoring_ascii_case(entry->d_name, name)) {
      file = fopen(entry->d_name, "rb");
      break;
    }
  }
  closedir(directory);
  return file;
}

void dos_path(const char* name, char* path, size_t capacity) {
  size_t n = 0;
  for (; n + 1 < capacity && name[n] != 0; n++) {
    path[n] = name[n] == '\\' ? '/' : name[n];
  }
  path[n] = 0;
}

bool output_file_exists(const char* name) {
  char path[PATH_CAPACITY];
  dos_path(name, path, sizeof path);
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

FILE* open_output_name(const char* name, const char* title, console& con) {
  int device = find_device(name);
  if (device == DEVICE_CON) {
    return open_console_stream(con);
  }
  if (device >= 0) {
    return device_paths[device] != nullptr ? open_device(device_paths[device])
                                           : open_printer(title);
  }
  char path[PATH_CAPACITY];
  dos_path(name, path, sizeof path);
  return open_for_writing(path, O_CREAT | O_TRUNC, false);
}
