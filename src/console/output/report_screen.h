// Where a report to con goes: the terminal, which shows it as the screen does.
#pragma once

#include <cstddef>
#include <cstdio>

// Shows a complete report on the terminal: on the screen (terminal null), or on another name
// of it that a report went to. False when the output would not take it.
class report_screen {
 public:
  virtual ~report_screen() = default;
  virtual bool show_report(const char* bytes, size_t length, FILE* terminal) = 0;
  // Writes out the screen text collected so far, before something that may take a while.
  virtual void flush_screen() = 0;
};
