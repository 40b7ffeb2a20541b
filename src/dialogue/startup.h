// Program start: the data files are read in a fixed order before the menu runs; logs named on
// the command line after them.
#pragma once

#include "program_data.h"

class console;

// What the command line asks for.
struct program_arguments {
  // The logs, as the command line names them (the arguments are read only when none of them
  // is an option).
  const char* const* logs;
  int log_count;
  int options_end = -1;  // the place of "--" among them, or -1
  bool help;
  bool version;
  const char* unknown_option;  // the first, when there is one
  // The CPUs the run may use for reading and counting logs: 1 (or 0) reads on this thread
  // alone.
  int processors;
};

constexpr int EXIT_USAGE = 2;

// Reads the arguments after the program's name. Never fails: an unknown option is recorded.
program_arguments parse_arguments(int count, const char* const* arguments);

// Prepares the screen and loads OHCS.TXT and then OHCAS.TXT (whose minimums are capped by the
// district counts of the first) into data. Returns current_count, or -1 when OHCS.TXT is
// missing.
int load_data(console& con, program_data& data);

// The whole program on a console, with data of its own; returns its exit status.
int run_program(console& con);
int run_program(console& con, const program_arguments& arguments);
