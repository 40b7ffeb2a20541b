#include <fcntl.h>
#include <io.h>

#include <cstring>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>

#include "console/output/report_collector.h"

namespace {

const unsigned int PIPE_CAPACITY = 65536;

}  // namespace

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
