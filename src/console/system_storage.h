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
  bool output_exists(const char* name) override;
  FILE* open_output(const char* name, const char* title) override;
  int close_output(FILE* stream) override;

 private:
  report_screen& screen_;
  report_output reports_;  // the report under way, its file's replacement and the printer
};
