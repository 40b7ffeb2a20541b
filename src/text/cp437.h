// Code page 437, the character set of the program's texts, files and reports.
#pragma once

#include <cstddef>
#include <cstdint>

// The Unicode character that a code page 437 byte shows as; the control bytes map to their
// glyphs (0x1B to U+2190), except 0x00, which shows as a space.
extern const uint16_t cp437_unicode[256];

// The code page 437 byte for a Unicode character of 0x80 and up, or '?' when it has none.
char cp437_from_unicode(uint32_t code_point);

// Writes the UTF-8 form of a code point into out (room for 3 bytes); returns its length.
size_t utf8_encode(uint32_t code_point, char* out);

// Text from outside on the screen: every control byte would act on the terminal, so each
// becomes '?'.
void make_showable(char* text);

// A code page 437 letter in upper case, the letters beyond ASCII (ä ö å é ü ...) with
// their own capitals: a search for a name finds it however it was written.
char cp437_upper(char c);
