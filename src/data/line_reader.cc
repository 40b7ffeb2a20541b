#include "data/line_reader.h"

#include <sys/stat.h>

#include <climits>
#include <cstring>

#include "text/utf8.h"

#if defined(_WIN32)
// The C runtime of Windows has the lock-free form under another name.
#define getc_unlocked _getc_nolock
#define feof_unlocked feof
#endif

namespace {

const int CR = 0x0D;
const int LF = 0x0A;
const int CTRL_Z = 0x1A;

// The program reads its files from one thread: the unlocked stdio calls spare a lock per byte.
bool end_of_file(FILE* stream) {
  return feof_unlocked(stream) != 0;
}

bool is_white_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

namespace {

bool is_padding(int c) {
  return c == CTRL_Z || c == CR || c == LF;
}

// Old tools pad a text with Ctrl-Z bytes, or end it with Ctrl-Z CR LF: after a Ctrl-Z, only
// Ctrl-Z, CR and LF bytes up to the end of the file mean the text has ended. Called just after
// a Ctrl-Z was read. True: only padding is left, and the stream is at its end. False: text
// follows, and the stream is where it was.
bool only_padding_left(FILE* stream, padding_knowledge& known) {
  int next = getc_unlocked(stream);
  if (next == EOF) {
    return true;
  }
  ungetc(next, stream);
  if (!is_padding(next)) {
    return false;
  }
  long start = ftell(stream);
  if (start < 0) {
    return false;  // a stream that cannot go back is read as it comes
  }
  if (known.stream == stream && start >= known.padding_from && start < known.text_at) {
    return false;
  }
  for (;;) {
    int c = getc_unlocked(stream);
    if (c == EOF) {
      return true;
    }
    if (!is_padding(c)) {
      known = {stream, start, ftell(stream) - 1};
      fseek(stream, start, SEEK_SET);
      return false;
    }
  }
}

struct line_state {
  bool cr_seen = false;
  bool lf_seen = false;
  int n = 0;                   // bytes stored
  unsigned char any_bits = 0;  // of all stored bytes: without 0x80 the line is ASCII
  bool ended() const { return cr_seen || lf_seen; }
};

enum class step { keep_reading, line_complete, text_ended };

// CR LF and LF CR end one line; a second CR or LF ends an empty one, so it starts the next.
step take_line_end(FILE* stream, int c, bool& seen, const line_state& line) {
  if (seen) {
    ungetc(c, stream);
    return step::line_complete;
  }
  seen = true;
  return line.cr_seen && line.lf_seen ? step::line_complete : step::keep_reading;
}

bool is_line_text(int c) {
  return c != CR && c != LF && c != CTRL_Z && c != EOF;
}

void store_byte(int c, line_state& line, char* buffer, int max) {
  if (line.n < max) {
    buffer[line.n++] = static_cast<char>(c);  // beyond max: dropped, the line is cut
    line.any_bits |= static_cast<unsigned char>(c);
  }
}

// A Ctrl-Z ends the text when only padding follows it; elsewhere it is an ordinary byte.
step take_ctrl_z(FILE* stream, line_state& line, char* buffer, int max, padding_knowledge& known) {
  if (line.ended() && line.n > 0) {
    // The line is complete whatever the Ctrl-Z is; the next call looks at it again.
    ungetc(CTRL_Z, stream);
    return step::line_complete;
  }
  if (only_padding_left(stream, known)) {
    // A line cut by the end of the text is complete; an empty one (after a lone line end,
    // too) is no line.
    return line.n == 0 ? step::text_ended : step::line_complete;
  }
  if (line.ended()) {
    fseek(stream, -1, SEEK_CUR);  // the Ctrl-Z starts the next line
    return step::line_complete;
  }
  store_byte(CTRL_Z, line, buffer, max);  // a Ctrl-Z inside the text is text
  return step::keep_reading;
}

// Every byte but the plain text of a line: the end of the file, a line end, Ctrl-Z, and the
// byte after a line end.
step take_other_byte(FILE* stream, int c, line_state& line, char* buffer, int max,
                     padding_knowledge& known) {
  if (c == EOF) {
    // A read error ends the line as the end of the file does, so the caller cannot loop on it.
    return line.n == 0 && !line.ended() ? step::text_ended : step::line_complete;
  }
  if (c == CR) {
    return take_line_end(stream, c, line.cr_seen, line);
  }
  if (c == LF) {
    return take_line_end(stream, c, line.lf_seen, line);
  }
  if (c == CTRL_Z) {
    return take_ctrl_z(stream, line, buffer, max, known);
  }
  if (!line.ended()) {
    store_byte(c, line, buffer, max);
    return step::keep_reading;
  }
  ungetc(c, stream);  // after a line end: the first byte of the next line
  return step::line_complete;
}

// read_line, telling too whether the line is ASCII throughout.
int read_line_noting_ascii(FILE* stream, char* buffer, int max, bool& ascii,
                           padding_knowledge& known) {
  line_state line;
  step next = end_of_file(stream) ? step::text_ended : step::keep_reading;
  while (next == step::keep_reading && !end_of_file(stream)) {
    int c = getc_unlocked(stream);
    if (is_line_text(c) && !line.ended()) {
      store_byte(c, line, buffer, max);  // the common case, kept in this loop for speed
      continue;
    }
    next = take_other_byte(stream, c, line, buffer, max, known);
  }
  if (next == step::text_ended) {
    buffer[0] = 0;
    return -1;
  }
  buffer[line.n] = 0;
  ascii = (line.any_bits & 0x80) == 0;
  return line.n;
}

}  // namespace

int read_line(FILE* stream, char* buffer, int max) {
  bool ascii;
  padding_knowledge known;
  return read_line_noting_ascii(stream, buffer, max, ascii, known);
}

int read_data_line(FILE* stream, char* buffer, int max, padding_knowledge& known) {
  // max characters of up to four UTF-8 bytes each are read; the line is then converted and cut
  // in place, since code page 437 never needs more bytes than UTF-8.
  int raw_max = 4 * max;
  bool ascii;
  int length = read_line_noting_ascii(stream, buffer, raw_max, ascii, known);
  if (length < 0) {
    return -1;
  }
  if (ascii) {
    length = length < max ? length : max;
    buffer[length] = 0;
    return length;
  }
  char* text = buffer;
  size_t size = static_cast<size_t>(length);
  size_t mark_length = sizeof UTF8_BYTE_ORDER_MARK - 1;
  // Files joined with cat each begin with their own mark: it is dropped on every line.
  if (size >= mark_length && memcmp(buffer, UTF8_BYTE_ORDER_MARK, mark_length) == 0) {
    text += mark_length;
    size -= mark_length;
  }
  size_t capacity = static_cast<size_t>(max);
  size_t stored;
  if (is_utf8_beyond_ascii(text, size, length == raw_max)) {
    stored = cp437_from_utf8(text, size, buffer, capacity);
  } else {
    stored = size < capacity ? size : capacity;
    memmove(buffer, text, stored);
  }
  buffer[stored] = 0;
  return static_cast<int>(stored);
}

void remove_prefix(char* text, size_t count) {
  size_t length = strlen(text);
  if (count > length) {
    count = length;
  }
  if (count > 0) {
    memmove(text, text + count, length - count + 1);
  }
}

void trim_left(char* text) {
  size_t skip = 0;
  while (text[skip] == ' ' || text[skip] == '\t') {
    skip++;
  }
  remove_prefix(text, skip);
}

void trim_right(char* text) {
  size_t length = strlen(text);
  while (length > 0 && text[length - 1] == ' ') {
    text[--length] = 0;
  }
}

int decimal_value(const char* text, size_t length) {
  size_t i = 0;
  while (i < length && is_white_space(text[i])) {
    i++;
  }
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    i++;
  }
  int value = saturating_decimal(text + i, length - i, INT_MAX, nullptr);
  return negative ? -value : value;
}
