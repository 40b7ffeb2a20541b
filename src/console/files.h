// Data files and output files and devices on this system.
#pragma once

#include <cstdio>
#include <memory>

#include "console/replace_file.h"
#include "console/storage.h"

// path when an entry of that name is there; otherwise the first entry of path's directory (in
// the order the directory lists them) whose name matches path's last part without regard to
// ASCII case, or path itself when none does. Copies at most capacity - 1 bytes.
void find_dos_spelling(const char* path, char* found, size_t capacity);

// The file of the current directory with this name, or failing that one whose name matches it
// without regard to ASCII case (DOS names are case-insensitive); null when there is none.
FILE* open_data_file_by_dos_name(const char* name);

// A file named by a path as the user gave it (a log on the command line), for binary reading;
// null unless it is a regular file. Nothing is created, and a FIFO is not waited for.
FILE* open_input_file(const char* path);

// Why open_input_file gave null for this path.
open_problem input_file_problem(const char* path);

// Sets the allocator up for reading long logs in parts: large blocks are the system's pages,
// given back when freed, and the threads share a few heaps, so that what one frees another
// can use. Called once, before any thread is started.
void tune_allocator();

// Reads up to size bytes at offset of a stream that open_input_file gave, without moving the
// stream's own place; several threads may read so at once. The bytes read, 0 at the end, or
// -1 on an error or for a stream that cannot be read so (one in memory).
long long read_input_file_at(FILE* stream, long long offset, unsigned char* into, size_t size);

// The DOS name as a path here (on POSIX each backslash becomes '/'). Copies at most
// capacity - 1 bytes.
void dos_path(const char* name, char* path, size_t capacity);

// Whether a file of this output name exists, readable or not (matched as find_dos_spelling
// does, but on Windows, whose names ignore case anyway).
bool output_file_exists(const char* name);

// The largest report is well under this: 500 entries of the former list take about 35 kB, and
// the Workkimistiedot of a log whose table of contacts without municipality is full (65,536
// calls, each with a QTH on a line of its own) about 5.3 MB.
constexpr size_t REPORT_LIMIT = size_t{8} * 1024 * 1024;

// Shows a complete report on the terminal: on the screen (terminal null), or on another name
// of it that a report went to. False when the output would not take it.
class report_screen {
 public:
  virtual ~report_screen() = default;
  virtual bool show_report(const char* bytes, size_t length, FILE* terminal) = 0;
  // Writes out the screen text collected so far, before something that may take a while.
  virtual void flush_screen() = 0;
};

// The report being collected in memory while it is made: the platform's, one for the run.
struct report_collector;
// A collector with room for REPORT_LIMIT bytes and one more, to tell a report that exceeds it.
report_collector* make_report_collector();
void end_report_collector(report_collector* collector);
// A stream that collects what is written to it, up to REPORT_LIMIT bytes; null when one is
// already open or none can be made.
FILE* start_collecting(report_collector& collector);
// Closes that stream; the bytes collected (kept until the next start_collecting), or null when
// a write failed or more than REPORT_LIMIT bytes were written.
const char* finish_collecting(report_collector& collector, size_t* length);

// The system's printer for the run: what the print service needs, kept from the first print
// (on Linux its library, loaded then), and the one print job.
struct system_printer;
system_printer* make_system_printer();
void end_system_printer(system_printer* printer);
struct printer_job;
// A job ready to take a report, or null when there is no printer to print on.
printer_job* open_printer(system_printer& printer, const char* title);
// Prints the report and ends the job; false when it did not go through.
bool print_report(printer_job* job, const char* bytes, size_t length);
// Ends the job without printing.
void cancel_print(printer_job* job);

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

// A character device for binary writing, or null when the path is anything else or missing:
// nothing is ever created, and the open does not wait for a carrier.
FILE* open_device(const char* path);

// The path that an output name stands for here, in the spelling of an existing entry of its
// directory when only one that differs in case is there.
void output_path(const char* name, char* path, size_t capacity);

// A name that is not a regular file (a device, a FIFO) opened for writing the report as it
// is, without waiting for a reader; null when that cannot be done.
FILE* open_other_output(const char* path);

// Whether an open output is a terminal, which shows a report as the screen does.
bool is_terminal_output(FILE* stream);
