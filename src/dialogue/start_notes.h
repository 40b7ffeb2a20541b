// What the start-up found that the user should act on: a line each under the menu's log line,
// there until the next start (the start-up's own lines are cleared with the screen).
#pragma once

#include <cstddef>

struct log_book;
struct own_station;
struct program_data;
class console;

constexpr int MAX_START_NOTES = 6;
// A line of an 80-column screen, indented as the log line is, and its 0.
constexpr int START_NOTE_CAPACITY = 80;

struct start_notes {
  char lines[MAX_START_NOTES][START_NOTE_CAPACITY];
  int count;
};

// Keeps a line of showable code page 437 text, cut to the screen's width; past
// MAX_START_NOTES lines the last one says that there are more.
void add_start_note(start_notes& notes, const char* text);

// The line that OMAT.TXT's call is not the one the logs give, in text; false when it is or
// either is not known.
bool another_call_note(const own_station& own, const log_book& book, char* text, size_t capacity);

// The notes under the menu's log line: those of the start, and those of the logs as they are
// now (the contacts still without municipality, the marks that match no contact).
void show_start_notes(console& con, const program_data& data);
