// Data files and output files and devices on Windows.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <system_error>
#include <thread>

#include "console/files.h"
#include "console/streams_win32.h"
#include "console/terminal.h"
#include "text/ascii.h"

namespace {

const unsigned int PIPE_CAPACITY = 65536;

// Only a file on disk is data: a device (CON, NUL, a port) or a pipe of that name would hang
// the start-up or never end, so it counts as missing.
bool is_disk_file(FILE* file) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  return GetFileType(handle) == FILE_TYPE_DISK;
}

}  // namespace

// Windows file names ignore case already.
void find_dos_spelling(const char* path, char* found, size_t capacity) {
  copy_bounded(found, capacity, path);
}

FILE* open_data_file_by_dos_name(const char* name) {
  DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return nullptr;
  }
  FILE* file = fopen(name, "rb");
  if (file != nullptr && !is_disk_file(file)) {
    fclose(file);
    return nullptr;
  }
  return file;
}

FILE* open_input_file(const char* path) {
  return open_data_file_by_dos_name(path);
}

open_problem input_file_problem(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    return error == ERROR_ACCESS_DENIED ? open_problem::no_permission
           : error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                   error == ERROR_INVALID_NAME
               ? open_problem::not_found
               : open_problem::not_regular;  // a device name (CON, NUL) has no attributes
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return open_problem::directory;
  }
  HANDLE handle =
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_ACCESS_DENIED ? open_problem::no_permission
                                                 : open_problem::other;
  }
  bool on_disk = GetFileType(handle) == FILE_TYPE_DISK;
  CloseHandle(handle);
  return on_disk ? open_problem::other : open_problem::not_regular;
}

void tune_allocator() {
  // The Windows heap gives large blocks back by itself.
}

long long read_input_file_at(FILE* stream, long long offset, unsigned char* into, size_t size) {
  int fd = _fileno(stream);
  HANDLE handle = fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || offset < 0) {
    return -1;
  }
  // The offset goes with the read. The handle's own place moves with it, but the stream is
  // read so only, once it is read so at all.
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(offset);
  place.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
  constexpr size_t MOST = 1 << 30;
  DWORD got = 0;
  if (!ReadFile(handle, into, static_cast<DWORD>(size < MOST ? size : MOST), &got, &place)) {
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return got;
}

// Both '\' and '/' separate directories here, and a drive letter is a drive: the name is
// the path as it stands.
void dos_path(const char* name, char* path, size_t capacity) {
  copy_bounded(path, capacity, name);
}

bool output_file_exists(const char* name) {
  return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;
}

FILE* open_device(const char* path) {
  // OPEN_EXISTING: a port that is not there is never created.
  HANDLE handle = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return nullptr;
  }
  if (GetFileType(handle) != FILE_TYPE_CHAR) {
    CloseHandle(handle);
    return nullptr;
  }
  return stream_of_handle(handle, "wb");
}

void output_path(const char* name, char* path, size_t capacity) {
  copy_bounded(path, capacity, name);
}

FILE* open_other_output(const char* path) {
  return fopen(path, "wb");  // a device or a pipe of that name takes the report as it is
}

// The Windows console is reached only through its own calls: no other name shows a report.
bool is_terminal_output(FILE*) {
  return false;
}

// The report being collected, read from a pipe by a thread of its own while it is written; one
// byte more than the limit, to tell a report that exceeds it. Whatever comes beyond is read and
// dropped, so the writer never waits for room.
struct report_collector {
  std::unique_ptr<char[]> bytes{new char[REPORT_LIMIT + 1]};  // not cleared: only what is used
  FILE* stream = nullptr;  // the pipe's end that the report is written to
  int read_fd = -1;
  size_t length = 0;
  bool read_failed = false;
  std::thread reader;
};

namespace {

void collect(report_collector& collector) {
  char chunk[4096];
  for (;;) {
    int read = _read(collector.read_fd, chunk, sizeof chunk);
    if (read <= 0) {
      collector.read_failed = read < 0;
      return;
    }
    size_t room = REPORT_LIMIT + 1 - collector.length;
    size_t taken = static_cast<size_t>(read) < room ? static_cast<size_t>(read) : room;
    memcpy(collector.bytes.get() + collector.length, chunk, taken);
    collector.length += taken;
  }
}

}  // namespace

report_collector* make_report_collector() {
  return new report_collector;
}

void end_report_collector(report_collector* collector) {
  size_t length = 0;
  finish_collecting(*collector, &length);
  delete collector;
}

FILE* start_collecting(report_collector& collector) {
  if (collector.stream != nullptr) {
    return nullptr;
  }
  int fds[2];
  if (_pipe(fds, PIPE_CAPACITY, _O_BINARY | _O_NOINHERIT) != 0) {
    return nullptr;
  }
  FILE* stream = _fdopen(fds[1], "wb");
  if (stream == nullptr) {
    _close(fds[0]);
    _close(fds[1]);
    return nullptr;
  }
  collector.read_fd = fds[0];
  collector.length = 0;
  collector.read_failed = false;
  try {
    collector.reader = std::thread(collect, std::ref(collector));
  } catch (const std::system_error&) {
    fclose(stream);
    _close(fds[0]);
    return nullptr;
  }
  collector.stream = stream;
  return stream;
}

const char* finish_collecting(report_collector& collector, size_t* length) {
  FILE* stream = collector.stream;
  collector.stream = nullptr;
  *length = 0;
  if (stream == nullptr) {
    return nullptr;
  }
  bool complete = fflush(stream) == 0 && ferror(stream) == 0;
  complete = fclose(stream) == 0 && complete;  // the reader now sees the end
  collector.reader.join();
  _close(collector.read_fd);
  collector.read_fd = -1;
  if (!complete || collector.read_failed || collector.length > REPORT_LIMIT) {
    return nullptr;
  }
  *length = collector.length;
  return collector.bytes.get();
}
