#include "data/line_reader.h"

#include <sys/stat.h>

#include <climits>
#include <cstring>

namespace {

const int CR = 0x0D;
const int LF = 0x0A;
const int CTRL_Z = 0x1A;

// Whether the byte just read was the file's last: its position then equals the length.
bool at_last_byte(FILE* stream) {
  long position = ftell(stream);
  struct stat status;
  if (position >= 0 && fstat(fileno(stream), &status) == 0 && S_ISREG(status.st_mode)) {
    return position == status.st_size;
  }
  // Not a file of its own (a memory stream, say): measure it by seeking.
  if (position < 0 || fseek(stream, 0, SEEK_END) != 0) {
    return false;
  }
  long length = ftell(stream);
  fseek(stream, position, SEEK_SET);
  return length == position;
}

// Whether the stream ends here, without consuming what follows.
bool nothing_follows(FILE* stream) {
  int next = getc_unlocked(stream);
  if (next == EOF) {
    return true;
  }
  ungetc(next, stream);
  return false;
}

// The program reads its files from one thread: the unlocked stdio calls spare a lock per byte.
bool end_of_file(FILE* stream) {
  return feof_unlocked(stream) != 0;
}

bool is_white_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

int read_line(FILE* stream, char* buffer, int max) {
  if (end_of_file(stream)) {
    buffer[0] = 0;
    return -1;
  }
  bool cr_seen = false;
  bool lf_seen = false;
  int n = 0;
  for (;;) {
    if (end_of_file(stream)) {
      break;
    }
    int c = getc_unlocked(stream);
    if (c == EOF) {
      // A read error ends the line as the end of the file does, so the caller cannot loop on it.
      if (n == 0 && !cr_seen && !lf_seen) {
        buffer[0] = 0;
        return -1;
      }
      break;
    }
    if (c == CR) {
      if (cr_seen) {
        ungetc(c, stream);
        break;
      }
      cr_seen = true;
    } else if (c == LF) {
      if (lf_seen) {
        ungetc(c, stream);
        break;
      }
      lf_seen = true;
    } else if (c == CTRL_Z && (cr_seen || lf_seen)) {
      // After a line end the line is complete whatever the Ctrl-Z is. Only a line that is
      // empty so far needs to know whether the Ctrl-Z ends the text; a pushed-back final
      // Ctrl-Z gives the same -1 on the next call.
      if (n == 0 && at_last_byte(stream)) {
        buffer[0] = 0;
        return -1;
      }
      ungetc(c, stream);
      break;
    } else if (c == CTRL_Z && nothing_follows(stream)) {
      if (n == 0) {
        buffer[0] = 0;
        return -1;
      }
      break;
    } else {
      if (cr_seen || lf_seen) {
        ungetc(c, stream);
        break;
      }
      if (n < max) {
        buffer[n++] = static_cast<char>(c);
      }
    }
    if (cr_seen && lf_seen) {
      break;
    }
  }
  buffer[n] = 0;
  return n;
}

void trim_left(char* text) {
  size_t skip = 0;
  while (text[skip] == ' ' || text[skip] == '\t') {
    skip++;
  }
  if (skip > 0) {
    memmove(text, text + skip, strlen(text + skip) + 1);
  }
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
