// Lines and small text helpers shared by the two data-file loaders.
#pragma once

#include <cstddef>
#include <cstdio>

#include "text/ascii.h"

// Reads the next line of a binary stream into buffer (which holds at least max + 1 bytes).
// CR, LF, CR LF and LF CR each end one line. A Ctrl-Z after which the stream holds only Ctrl-Z,
// CR and LF bytes (or nothing) ends the text; any other Ctrl-Z is a byte of its line.
// Returns the number of bytes stored, or -1 when there is no further line.
int read_line(FILE* stream, char* buffer, int max);

// What the reader of a stream has learnt of it: from padding_from up to text_at only padding
// bytes stand, and text_at holds text. It spares a run of padding a second look for each of its
// Ctrl-Z bytes, which would make a long run cost the square of its length. Whoever reads a
// data file keeps one for it, from its first line to its last.
struct padding_knowledge {
  const FILE* stream = nullptr;
  long padding_from = 0;
  long text_at = 0;
};

// Reads the next line of a data file as code page 437 text, cut to max bytes, into buffer,
// which holds at least data_line_capacity(max) bytes. Files saved by today's editors are UTF-8:
// a line whose bytes of 0x80 and up are valid UTF-8 is turned into code page 437 first, so
// that the loaders' cuts and keywords count and compare characters as they do in a code page
// 437 file; any other line is code page 437 as it stands. A UTF-8 byte-order mark at the start
// of any line is dropped (files joined together each bring their own). known is the reader's
// knowledge of this stream, fresh for its first line. Returns as read_line does.
int read_data_line(FILE* stream, char* buffer, int max, padding_knowledge& known);

// Room for max characters of up to four UTF-8 bytes each, and the terminating 0.
constexpr int data_line_capacity(int max) {
  return 4 * max + 1;
}

// Removes leading spaces and tabs, moving the rest of the text to its start.
void trim_left(char* text);

// Removes the first count bytes (at most the whole text), moving the rest to the start.
void remove_prefix(char* text, size_t count);

// Removes trailing spaces (tabs stay).
void trim_right(char* text);

// The decimal integer at the start of text[0..length) as C's conversion reads it: leading white
// space skipped, one sign allowed, conversion stops at the first non-digit; 0 when there is
// none. Saturates at the int range instead of overflowing.
int decimal_value(const char* text, size_t length);
