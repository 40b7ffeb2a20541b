// Text in UTF-8, as today's editors save the data files, read as code page 437.
#pragma once

#include <cstddef>
#include <string>

// Whether text[0..length) is valid UTF-8 holding at least one character beyond ASCII. With
// may_be_cut, an unfinished character at the very end (where the text was cut) is no fault.
bool is_utf8_beyond_ascii(const char* text, size_t length, bool may_be_cut);

// UTF-8 text (as is_utf8_beyond_ascii accepted it) turned into code page 437: each character
// becomes its byte, '?' where code page 437 has none. Writes at most capacity bytes into out
// and returns how many; an unfinished character at the end is dropped.
size_t cp437_from_utf8(const char* text, size_t length, char* out, size_t capacity);

constexpr char UTF8_BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";

// A name from outside (a file name as the user gave it) as code page 437 text that is safe to
// show: UTF-8 turned into code page 437, any other byte taken as code page 437, and every
// control byte shown as '?'. Writes at most capacity - 1 bytes and a terminating 0.
void cp437_display_name(const char* name, char* out, size_t capacity);

// A report's code page 437 text in UTF-8, as today's editors and mail programs read it: each
// CR LF (or a lone LF) ends its line with line_end, a lone CR (one before a form feed) goes,
// a form feed stays as the page break, and every other byte becomes its character (a control
// byte its glyph, as on the screen).
std::string utf8_text_of_cp437(const char* text, size_t length, const char* line_end);
