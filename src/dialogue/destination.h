// Where a report goes: the printer or a file whose name the user types.
#pragma once

#include <cstdio>

class console;

// Asks for the destination and opens *report_out for binary writing. Returns 1 when it is
// open (the caller closes it after the report), 0 when the user gave up or it could not be
// opened (the user has been told why). The title names the report for a print job.
// *on_screen, when given, tells whether the report goes to the screen (con).
int choose_output(console& con, const char* title, FILE** report_out, bool* on_screen = nullptr);

// Asks for a file name (at most LINE_INPUT_MAX bytes) into name, refuses one that is no DOS
// file name and asks before an existing file is written over; a device name is taken as it
// is. True when the name is to be opened; false when the user gave up or the name was refused
// (the user has been told why).
bool ask_file_name(console& con, char* name);

// The destination of that name (or "prn", the printer) opened for a report, as open_output; null
// when it cannot be opened, and the user has been told.
FILE* open_destination(console& con, const char* name, const char* title);

// The name of the printer among the destinations.
constexpr char PRINTER_NAME[] = "prn";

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
