// A report made in memory for the dialogue (the viewer), through the collector that reports
// to their places use too, and the line end of the text files the dialogue writes.
#include "console/output/output_files.h"
#include "console/output/report_collector.h"
#include "console/storage/storage.h"

FILE* storage::open_memory_report() {
  if (memory_report_ == nullptr) {
    memory_report_.reset(make_report_collector());
  }
  return start_collecting(*memory_report_);
}

const char* storage::close_memory_report(FILE*, size_t* length) {
  *length = 0;
  return memory_report_ == nullptr ? nullptr : finish_collecting(*memory_report_, length);
}

const char* storage::text_line_end() const {
  return text_file_line_end();
}

void storage::collector_end::operator()(report_collector* collector) const {
  end_report_collector(collector);
}
