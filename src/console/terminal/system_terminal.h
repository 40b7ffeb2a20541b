// The terminal of the system the program runs on, for one run (terminal_posix.cc,
// terminal_win32.cc).
#pragma once

#include "console/output/report_screen.h"
#include "console/terminal/terminal.h"

// The terminal, which also shows the reports on con.
class system_terminal : public terminal, public report_screen {};

// How the terminal ends the run when a signal (on Windows a control event) asks for it: thrown
// out of the reading of keys, it takes everything made on the terminal with it. status is the
// process exit status it gives.
struct run_ended {
  int status;
};

// What runs on the system's terminal; it ends with run_ended's status when that ends it.
class terminal_program {
 public:
  virtual ~terminal_program() = default;
  virtual int run(system_terminal& screen) = 0;
};

// Sets up the terminal (on a terminal: raw mode and the signals that end or suspend the
// program; a fault or an abort too puts the terminal back before it ends the program by its
// signal), runs program on it and puts everything back on every way out. Returns the process
// exit status: program's own, or that of a signal (on Windows a control event) that ended it.
// undo_at_once (async-signal-safe, or null) is what an end at once must undo besides the
// terminal: the terminal knows nothing of the storage.
int run_on_system_terminal(terminal_program& program, void (*undo_at_once)());
