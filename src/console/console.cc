/*
 * Hands print's variable arguments to the terminal as a va_list.
 */
#include "console/console.h"

#include <cstdarg>

void console::print(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  terminal_.print_list(format, arguments);
  va_end(arguments);
}
