#include "console/console.h"

#include <cstdarg>

#include "console/devices.h"
#include "console/files.h"
#include "console/replace_file.h"

namespace {
const int PRINT_BUFFER_SIZE = 512;
}

void console::print(const char* format, ...) {
  char text[PRINT_BUFFER_SIZE];
  va_list arguments;
  va_start(arguments, format);
  int length = vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (length < 0) {
    return;
  }
  if (static_cast<size_t>(length) >= sizeof text) {
    length = sizeof text - 1;
  }
  write(text, static_cast<size_t>(length));
}

FILE* console::open_log_file(const char* path) {
  return open_input_file(path);
}

save_result console::save_file(const char* name, const char* bytes, size_t length) {
  char path[LINE_INPUT_MAX + 1];
  find_dos_spelling(name, path, sizeof path);
  // A file the user keeps is never written through a link, nor into a device.
  switch (replace_file(path, bytes, length, link_rule::refuse)) {
    case replace_result::replaced:
      return save_result::saved;
    case replace_result::not_regular:
      return save_result::not_a_regular_file;
    case replace_result::failed:
      break;
  }
  return save_result::failed;
}

bool console::is_device(const char* name) const {
  return find_device(name) != nullptr;
}

bool console::is_screen(const char* name) const {
  const device* named = find_device(name);
  return named != nullptr && named->kind == device_kind::console;
}

int console::read_key() {
  int key = next_key();
  return key < 0 ? KEY_ESC : key;
}

int console::read_edited_line(char* buffer, int max) {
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
      write(&byte, 1);
    }
  }
}
