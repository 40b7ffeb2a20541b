/*
 * Checks whether bytes are valid UTF-8 and converts text between UTF-8 and code page 437. The
 * check and the conversion walk the text alike: the lead byte gives a sequence's length, and
 * decoding its bytes gives the code point. The conversion does not check again, so text has to
 * pass the check first. The display-name function keeps that order and copies the bytes as they
 * are when the check fails.
 */
#include "text/utf8.h"

#include <cstdint>

#include "text/cp437.h"

namespace {

// The length of the character that starts with lead, or 0 when no character starts so.
size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) {
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    return 4;
  }
  return 0;
}

// The character of a complete sequence; 0 for a sequence that no valid UTF-8 has (a
// continuation byte missing, an overlong form, a surrogate, beyond U+10FFFF).
uint32_t decode(const unsigned char* bytes, size_t length) {
  static const uint32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
  // The shift leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. C3
  // A4 gives 3, then 3 << 6 | 0x24 = 0xE4.
  uint32_t code_point = bytes[0] & (0x7F >> length);
  for (size_t i = 1; i < length; i++) {
    if ((bytes[i] & 0xC0) != 0x80) {
      return 0;
    }
    code_point = (code_point << 6) | (bytes[i] & 0x3F);
  }
  bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  // The table is indexed by length: E0 80 80 decodes to 0, below 0x800, and is refused as
  // overlong.
  if (code_point < lowest[length] || surrogate || code_point > 0x10FFFF) {
    return 0;
  }
  return code_point;
}

}  // namespace

bool is_utf8_beyond_ascii(const char* text, size_t length, bool may_be_cut) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  bool beyond_ascii = false;
  for (size_t i = 0; i < length;) {
    size_t n = sequence_length(bytes[i]);
    if (n == 1) {
      i++;
      continue;
    }
    if (n == 0) {
      return false;
    }
    if (i + n > length) {
      // Cut short: fine only where the text itself was cut, and only if what is there fits.
      for (size_t k = i + 1; k < length; k++) {
        if ((bytes[k] & 0xC0) != 0x80) {
          return false;
        }
      }
      // The unfinished character does not count itself: a complete one beyond ASCII must have come
      // before it.
      return may_be_cut && beyond_ascii;
    }
    if (decode(bytes + i, n) == 0) {
      return false;
    }
    beyond_ascii = true;
    i += n;
  }
  return beyond_ascii;
}

size_t cp437_from_utf8(const char* text, size_t length, char* out, size_t capacity) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t used = 0;
  for (size_t i = 0; i < length && used < capacity;) {
    size_t n = sequence_length(bytes[i]);
    // A byte that starts no character is copied unchanged, so the loop advances on any input.
    if (n <= 1) {
      out[used++] = static_cast<char>(bytes[i]);
      i++;
      continue;
    }
    if (i + n > length) {
      break;
    }
    out[used++] = cp437_from_unicode(decode(bytes + i, n));
    i += n;
  }
  return used;
}

void cp437_display_name(const char* name, char* out, size_t capacity) {
  if (capacity == 0) {
    return;
  }
  size_t length = 0;
  while (name[length] != 0) {
    length++;
  }
  size_t stored = 0;
  if (is_utf8_beyond_ascii(name, length, false)) {
    stored = cp437_from_utf8(name, length, out, capacity - 1);
  } else {
    for (; stored < length && stored < capacity - 1; stored++) {
      out[stored] = name[stored];
    }
  }
  out[stored] = 0;
  make_showable(out);
}

std::string utf8_text_of_cp437(const char* text, size_t length, const char* line_end) {
  std::string converted;
  converted.reserve(length + length / 4);
  for (size_t i = 0; i < length; i++) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte == '\r') {
      // A CR LF pair is consumed together, so it yields one line end, not two.
      if (i + 1 < length && text[i + 1] == '\n') {
        converted += line_end;
        i++;
      }
      continue;
    }
    if (byte == '\n') {
      converted += line_end;
    } else if (byte == '\f') {
      converted += '\f';
    } else {
      char character[3];
      converted.append(character, utf8_encode(cp437_unicode[byte], character));
    }
  }
  return converted;
}
