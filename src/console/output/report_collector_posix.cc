/*
 * Collects a report through an fmemopen stream over one heap buffer, which the collector owns and
 * reuses for each report.
 */
#include <cstdio>
#include <memory>

#include "console/output/report_collector.h"

struct report_collector {
  std::unique_ptr<char[]> bytes{new char[REPORT_LIMIT + 1]};  // not cleared: only what is used
  FILE* stream = nullptr;
};

report_collector* make_report_collector() {
  return new report_collector;
}

void end_report_collector(report_collector* collector) {
  // Closed before the delete, since fclose may still flush into the buffer.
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
  // Cleared first, so that a failed report does not block the next start_collecting.
  collector.stream = nullptr;
  bool complete = stream != nullptr && fflush(stream) == 0 && ferror(stream) == 0;
  // Read after the flush and before fclose, which invalidates the stream.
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
