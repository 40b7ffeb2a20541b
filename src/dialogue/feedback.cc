/*
 * Gives the dialogues a short tone and a pause for a key, both blocking.
 */
#include "dialogue/feedback.h"

#include "console/console.h"

namespace {
const int BEEP_HERTZ = 680;
const int BEEP_MILLISECONDS = 50;
}  // namespace

void beep(console& con) {
  con.start_tone(BEEP_HERTZ);
  con.delay(BEEP_MILLISECONDS);
  con.stop_tone();
}

void message_and_wait(console& con, const char* text) {
  con.print("%s\r\n", text);
  con.print("N\x84pp\x84\x84 jotain ...");
  con.read_key();
  // Otherwise a key typed ahead would answer the next prompt.
  while (con.key_waiting()) {
    con.read_key();
  }
}
