// Pages of the list reports: 64 lines each, opened by a header with a title and a page number.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int PAGE_LINES = 64;
constexpr int MARGIN_LENGTH = 5;

extern const char margin[MARGIN_LENGTH + 1];

// Carries over from one report to the next in a run: the former list continues the page that
// a municipality list left.
struct report_page_state {
  int16_t report_page;  // 0 until a page has been started
  int16_t report_line;  // the line about to be written on the current page, from 1
};

// Starts a new page (with a form feed unless it is the first) headed by title and page number.
void page_header(FILE* out, report_page_state& page, const char* title, bool continued);

// Ends a line; starts a continued page titled title when the page is full.
void report_newline(FILE* out, report_page_state& page, const char* title);

// Writes n spaces; nothing when n <= 0.
void print_spaces(FILE* out, int n);

// The form of a word that a number takes in Finnish: the singular after 1 ("1 kunta"), the
// partitive after any other number ("2 kuntaa", "0 kuntaa").
inline const char* word_for(int count, const char* one, const char* other) {
  return count == 1 ? one : other;
}
