/*
 * Stateless test in which origin matters only for BS and BEL.
 */
#include "console/terminal/screen_buffer.h"

bool acts_on_screen(unsigned char byte, text_origin origin) {
  return byte == '\r' || byte == '\n' ||
         (origin == text_origin::program && (byte == '\b' || byte == '\a'));
}
