// Turns the bytes a terminal sends into DOS getch key codes. A pure state machine: bytes and
// "nothing followed in time" go in, key codes come out, so a table of byte strings tests it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/terminal/key_queue.h"

class key_decoder {
 public:
  // How long a terminal may pause inside one escape sequence before a lone Esc is assumed.
  static constexpr int ESCAPE_WAIT_MS = 25;
  static constexpr int ESCAPE_WAIT_MAX_MS = 2000;

  // The wait that the ESCDELAY setting (milliseconds, as curses programs read it; null when it
  // is not set) asks for: a whole number from 1 to ESCAPE_WAIT_MAX_MS, else ESCAPE_WAIT_MS.
  static int escape_wait_ms(const char* setting);

  // Keys come as UTF-8 unless the terminal's codeset is one of a byte a character: then
  // code_points holds the Unicode character of each byte from 0x80 up (0 where the codeset has
  // none), which a key becomes as code page 437.
  void use_single_byte_codeset(const uint32_t (&code_points)[128]);

  void feed(unsigned char byte);
  // No byte followed within ESCAPE_WAIT_MS: a pending Esc is a key of its own, and the rest of
  // an unfinished sequence is dropped.
  void timed_out();
  // The input has ended: what is pending is finished as if the wait had run out.
  void end_of_input();

  // True while the decoder is inside an escape sequence and only a timed wait can end it.
  bool awaiting_sequence() const { return state_ != state::ground && state_ != state::utf8; }
  bool has_key() const { return !queue_.empty(); }
  // The oldest decoded key (0..255); only when has_key().
  int take_key();

 private:
  enum class state { ground, escape, csi, ss3, linux_function, utf8 };
  static constexpr int PARAMETER_MAX = 15;
  static constexpr int PARAMETER_LIMIT = 1000;  // above every key number a terminal sends

  void emit(int key);
  void emit_extended(int scan) {
    emit(0);
    emit(scan);
  }
  // One step of feed for each state.
  void ground(unsigned char byte);
  void after_escape(unsigned char byte);
  void in_sequence(unsigned char byte);
  void after_linux_function_prefix(unsigned char byte);
  void in_utf8(unsigned char byte);
  void finish_csi(unsigned char final_byte);
  void finish_ss3(unsigned char final_byte);
  int first_parameter() const;

  state state_ = state::ground;
  bool last_was_cr_ = false;
  char parameters_[PARAMETER_MAX + 1] = {};
  int parameter_length_ = 0;
  uint32_t code_point_ = 0;
  int utf8_remaining_ = 0;
  bool single_byte_ = false;
  unsigned char single_byte_keys_[128] = {};  // the key of each byte from 0x80 up
  key_queue queue_;
};
