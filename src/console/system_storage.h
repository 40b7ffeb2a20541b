// The storage of the system the program runs on: its current directory, its devices and its
// printer. The same on every system; the files it calls are the platform's.
#pragma once

#include "console/output/report_output.h"
#include "console/storage/storage.h"

class system_storage final : public storage {
 public:
  // The terminal that shows the reports on con, and whose screen is written out before each
  // piece of work here, which may be slow.
  explicit system_storage(report_screen& screen) : screen_(screen) {}

  FILE* open_data_file(const char* name) override;
  FILE* open_log_file(const char* path) override;
  open_problem log_file_problem(const char* path) override;
  bool identify(FILE* stream, file_identity& identity) override;
  bool stamp_of(FILE* stream, file_stamp& stamp) override;
  file_stamp stamp_of_data_file(const char* name) override;
  long long read_log_at(FILE* stream, long long offset, unsigned char* into, size_t size) override;
  save_result save_file(const char* name, const char* bytes, size_t length) override;
  save_result append_file(const char* name, const char* bytes, size_t length) override;
  save_result check_save(const char* name) override;
  bool output_exists(const char* name) override;
  FILE* open_output(const char* name, const char* title) override;
  int close_output(FILE* stream) override;
  FILE* open_memory_report() override;
  const char* close_memory_report(FILE* stream, size_t* length) override;
  const char* text_line_end() const override;

 private:
  report_screen& screen_;
  report_output reports_;  // the report under way, its file's replacement and the printer
  // The report collected in memory for the screen, made at the first.
  std::unique_ptr<report_collector, ended_by<report_collector, end_report_collector>> memory_;
};
