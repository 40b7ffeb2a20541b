// The terminal and the storage of the system the program runs on.
#pragma once

#include "console/console.h"

// Sets up the terminal (on a terminal: raw mode and the signals that end or suspend the
// program), runs program on it and puts everything back on every way out. Returns the
// process exit status: program's own, or 128 + the number of a signal that ended it.
int run_on_system_console(int (*program)(console&));
