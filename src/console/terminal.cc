#include "console/terminal.h"

#include <cstdio>

namespace {
const int PRINT_BUFFER_SIZE = 512;
}

void terminal::print(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  print_list(format, arguments);
  va_end(arguments);
}

void terminal::print_list(const char* format, va_list arguments) {
  char text[PRINT_BUFFER_SIZE];
  int length = vsnprintf(text, sizeof text, format, arguments);
  if (length < 0) {
    return;
  }
  if (static_cast<size_t>(length) >= sizeof text) {
    length = sizeof text - 1;
  }
  write(text, static_cast<size_t>(length));
}

int terminal::read_key() {
  int key = next_key();
  return key < 0 ? KEY_ESC : key;
}

int terminal::read_edited_line(char* buffer, int max) {
  int length = 0;
  for (;;) {
    buffer[length] = 0;
    int key = next_key();
    if (key == KEY_ENTER) {
      return length;
    }
    if (key < 0 || key == KEY_ESC) {
      return -1;
    }
    bool erase = key == KEY_BACKSPACE;
    if (key == KEY_EXTENDED) {
      int scan = next_key();
      if (scan < 0) {
        return -1;  // an extended key cut off by the end of the input
      }
      erase = scan == SCAN_LEFT;
      if (!erase) {
        continue;
      }
    }
    if (erase) {
      if (length > 0) {
        length--;
        write("\b \b", 3);
      }
      continue;
    }
    if (length < max) {
      char byte = static_cast<char>(key);
      buffer[length++] = byte;
      // A typed Ctrl-G is kept, but its echo must not ring the terminal's bell: every other
      // control byte already shows as its glyph.
      char echo = byte == '\a' ? '?' : byte;
      write(&echo, 1);
    }
  }
}
