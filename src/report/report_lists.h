// Lists of the W report that run left to right in three columns under the left margin, and the
// word of a count of contacts: what its parts share.
#pragma once

#include <cstdio>

// A line of the report holds at most this much, as the printer's.
constexpr int LINE_WIDTH = 79;
constexpr int COLUMNS = 3;
constexpr int ENTRY_WIDTH = 23;

// A list's cells so far.
struct cell_list {
  int used;
};

// The next cell of a list.
void list_cell(FILE* out, cell_list& list, const char* text);

// Ends a list's last line, if it has one.
void end_list(FILE* out, const cell_list& list);

// "1 yhteys", "2 yhteyttä".
const char* contacts_word(int count);

// An entry of a list that is too long for a cell: on a line of its own.
void list_line(FILE* out, cell_list& list, const char* text);

// An entry of a list: in a cell, or on a line of its own where too long for one.
void list_entry(FILE* out, cell_list& list, const char* text);
