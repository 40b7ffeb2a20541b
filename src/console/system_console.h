// The terminal and the storage of the system the program runs on.
#pragma once

#include "console/console.h"

// What runs on the system's console.
class console_program {
 public:
  virtual ~console_program() = default;
  virtual int run(console& con) = 0;
};

// Runs program on the system's terminal and storage, made for it and ended after it. Returns
// the process exit status: program's own, or 128 + the number of a signal that ended it.
int run_on_system_console(console_program& program);
