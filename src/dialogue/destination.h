// Where a report goes: the printer or a file whose name the user types.
#pragma once

#include <cstdio>

class console;

// Asks for the destination and opens *report_out for binary writing. Returns 1 when it is
// open (the caller closes it after the report), 0 when the user gave up or it could not be
// opened (the user has been told why). The title names the report for a print job.
// *on_screen, when given, tells whether the report goes to the screen (con).
int choose_output(console& con, const char* title, FILE** report_out, bool* on_screen = nullptr);

// Whether a typed name is an acceptable DOS file name (devices are tested before this).
bool acceptable_file_name(const char* name);

// What the first code (0) of an extended key is at a prompt.
enum class extended_key {
  is_an_answer,  // as at the menu: the scan code follows as a key of its own
  is_no_answer,  // it beeps, and its scan code is dropped
};

// Reads keys, folded to upper case, until Esc or one of answers; every other key beeps. The
// answer is echoed with its line end and returned.
int read_answer(console& con, const char* answers, extended_key extended);
