#include "console/terminal/terminal.h"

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
    int erase = key == KEY_BACKSPACE ? 1 : key == KEY_ERASE_LINE ? length : 0;
    if (key == KEY_EXTENDED) {
      int scan = next_key();
      if (scan < 0) {
        return -1;  // an extended key cut off by the end of the input
      }
      erase = scan == SCAN_LEFT ? 1 : 0;
    }
    if (erase > 0 || key < 0x20 || key == 0x7F) {
      // Only the editor's own keys act; any other control (Tab, a Ctrl-letter) is neither
      // taken nor echoed: its glyph would stand in the answer for a letter never typed.
      for (; erase > 0 && length > 0; erase--) {
        length--;
        write("\b \b", 3);
      }
      continue;
    }
    if (length < max) {
      char byte = static_cast<char>(key);
      buffer[length++] = byte;
      write(&byte, 1);
    }
  }
}
