// Lines and small text helpers shared by the two data-file loaders.
#pragma once

#include <cstddef>
#include <cstdio>

// Reads the next line of a binary stream into buffer (which holds at least max + 1 bytes).
// CR, LF, CR LF and LF CR each end one line; a Ctrl-Z that is the file's last byte ends the text.
// Returns the number of bytes stored, or -1 when there is no further line.
int read_line(FILE* stream, char* buffer, int max);

// Removes leading spaces and tabs, moving the rest of the text to its start.
void trim_left(char* text);

// Removes trailing spaces (tabs stay).
void trim_right(char* text);

// The decimal integer at the start of text[0..length): leading white space skipped, one sign
// allowed, conversion stops at the first non-digit; 0 when there is none. Saturates at the int
// range instead of overflowing.
int decimal_value(const char* text, size_t length);

// The leading ASCII digits of text as a number (0 when there are none), saturated at limit.
// Sets *digits to how many digits were taken.
int leading_digits(const char* text, int limit, size_t* digits);

inline char ascii_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

// True when text begins with prefix, ASCII letters compared without case, other bytes exactly.
bool starts_with_ignoring_ascii_case(const char* text, const char* prefix);

// Copies at most capacity - 1 bytes of source (up to its 0) into target and terminates it.
void copy_bounded(char* target, size_t capacity, const char* source);
