// The road of a report from the stream it is written to, to its place.
#pragma once

#include <cstdio>
#include <memory>

#include "console/output/printer.h"
#include "console/output/report_collector.h"
#include "console/output/report_screen.h"
#include "console/storage/replace_file.h"

// Owns a part that the platform makes and ends.
template <typename part, void (*end)(part*)>
struct ended_by {
  void operator()(part* made) const { end(made); }
};

// The road of a report (report_output.cc): open gives a stream that collects it in memory,
// handed to its place when close closes it. The place is opened first, so that a name that
// cannot be opened is known before the report is made: null then. A regular file (new,
// existing or reached through a symbolic link) is replaced only when the whole report is there
// (replace_file.h), written through steps; a device or a FIFO of that name takes it as it is;
// con and another name of the terminal show it through the report_screen of the close. The
// title names the report for a print job. One report at a time; one that is open when the
// object ends leaves an old file as it was.
class report_output {
 public:
  report_output();
  ~report_output();
  report_output(const report_output&) = delete;
  report_output& operator=(const report_output&) = delete;

  FILE* open(const char* name, const char* title);
  FILE* open(const char* name, const char* title, file_steps& steps);
  // Closes the stream of open (the one open) and hands the report to its place; 0 when all of
  // it got there, EOF when a write failed, the report would have exceeded REPORT_LIMIT, or the
  // place did not take it (an old file then stays as it was).
  int close(FILE* stream, report_screen* screen = nullptr);

 private:
  enum class place_kind { none, screen, terminal, replacement, stream, printer };
  // Where the open report goes.
  struct output_place {
    place_kind kind = place_kind::none;
    FILE* stream = nullptr;  // a device, a FIFO or a terminal
    printer_job* job = nullptr;
  };

  bool open_place(const char* name, const char* title, file_steps& steps, output_place& place);
  bool hand_over(output_place& place, const char* bytes, size_t length, report_screen* screen);

  output_place current_;
  file_steps system_steps_;
  file_replacement replacement_;
  std::unique_ptr<report_collector, ended_by<report_collector, end_report_collector>> collector_;
  std::unique_ptr<system_printer, ended_by<system_printer, end_system_printer>> printer_;
};
