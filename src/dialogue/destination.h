// Where a report goes: the printer or a file whose name the user types.
#pragma once

#include <cstdio>

class console;

// The stream of the report being written; open from a successful choose_output until the
// menu closes it after the report.
extern FILE* report_out;

// Asks for the destination and opens report_out for binary writing. Returns 1 when it is
// open, 0 when the user gave up or it could not be opened (the user has been told why).
// The title names the report for a print job.
int choose_output(console& con, const char* title);

// Whether a typed name is an acceptable DOS file name (devices are tested before this).
bool acceptable_file_name(const char* name);

// Reads keys, folded to upper case, until one of answers or Esc; other keys beep.
int read_answer(console& con, const char* answers);
