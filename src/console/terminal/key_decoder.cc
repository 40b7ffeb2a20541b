#include "console/terminal/key_decoder.h"

#include "console/terminal/terminal.h"
#include "text/ascii.h"
#include "text/cp437.h"

namespace {

const unsigned char ESC = 0x1B;
const unsigned char CR = 0x0D;
const unsigned char LF = 0x0A;
const unsigned char DEL = 0x7F;

// The scan code of a cursor or function key by the final byte shared by CSI and SS3 forms.
int scan_by_final(unsigned char final_byte) {
  switch (final_byte) {
    case 'A':
      return SCAN_UP;
    case 'B':
      return SCAN_DOWN;
    case 'C':
      return SCAN_RIGHT;
    case 'D':
      return SCAN_LEFT;
    case 'H':
      return SCAN_HOME;
    case 'F':
      return SCAN_END;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return SCAN_F1 + (final_byte - 'P');
    default:
      return -1;
  }
}

// The scan code of "CSI n ~" keys by n.
int scan_by_tilde_number(int n) {
  switch (n) {
    case 1:
    case 7:
      return SCAN_HOME;
    case 2:
      return SCAN_INSERT;
    case 3:
      return SCAN_DELETE;
    case 4:
    case 8:
      return SCAN_END;
    case 5:
      return SCAN_PAGE_UP;
    case 6:
      return SCAN_PAGE_DOWN;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return SCAN_F1 + (n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return SCAN_F1 + 5 + (n - 17);
    case 23:
      return SCAN_F11;
    case 24:
      return SCAN_F12;
    default:
      return -1;
  }
}

bool is_parameter_byte(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x3F;
}
bool is_final_byte(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

}  // namespace

int key_decoder::escape_wait_ms(const char* setting) {
  if (setting == nullptr || setting[0] == 0) {
    return ESCAPE_WAIT_MS;
  }
  size_t length = 0;
  while (setting[length] != 0) {
    length++;
  }
  size_t digits;
  int value = saturating_decimal(setting, length, ESCAPE_WAIT_MAX_MS + 1, &digits);
  if (digits != length || value < 1 || value > ESCAPE_WAIT_MAX_MS) {
    return ESCAPE_WAIT_MS;
  }
  return value;
}

void key_decoder::use_single_byte_codeset(const uint32_t (&code_points)[128]) {
  single_byte_ = true;
  for (int i = 0; i < 128; i++) {
    // A byte without a character, and a C1 control, which code page 437 has no byte for
    // either, become '?'.
    single_byte_keys_[i] =
        code_points[i] == 0 ? '?' : static_cast<unsigned char>(cp437_from_unicode(code_points[i]));
  }
}

int key_decoder::take_key() {
  return queue_.pop();
}

void key_decoder::emit(int key) {
  // One byte yields at most three keys and the reader drains the queue after every byte it
  // feeds, so the queue never fills; a full one drops the key all the same.
  queue_.push(key);
}

int key_decoder::first_parameter() const {
  return saturating_decimal(parameters_, static_cast<size_t>(parameter_length_), PARAMETER_LIMIT,
                            nullptr);
}

void key_decoder::feed(unsigned char byte) {
  bool after_cr = last_was_cr_;
  last_was_cr_ = false;
  switch (state_) {
    case state::ground:
      if (byte == LF && after_cr) {
        return;  // the LF of a CR LF pair; the CR was the Enter key already
      }
      ground(byte);
      return;
    case state::escape:
      after_escape(byte);
      return;
    case state::csi:
    case state::ss3:
      in_sequence(byte);
      return;
    case state::linux_function:
      after_linux_function_prefix(byte);
      return;
    case state::utf8:
      in_utf8(byte);
      return;
  }
}

void key_decoder::after_escape(unsigned char byte) {
  if (byte == '[') {
    state_ = state::csi;
    parameter_length_ = 0;
  } else if (byte == 'O') {
    state_ = state::ss3;
    parameter_length_ = 0;
  } else {
    // Esc followed by an ordinary byte: the Esc key, then that byte as a key of its own.
    emit(KEY_ESC);
    state_ = state::ground;
    ground(byte);
  }
}

void key_decoder::in_sequence(unsigned char byte) {
  if (byte == '[' && state_ == state::csi && parameter_length_ == 0) {
    state_ = state::linux_function;  // the Linux console's F1..F5: ESC [ [ A..E
  } else if (is_parameter_byte(byte)) {
    if (parameter_length_ < PARAMETER_MAX) {
      parameters_[parameter_length_++] = static_cast<char>(byte);
    }
  } else if (is_final_byte(byte)) {
    if (state_ == state::csi) {
      finish_csi(byte);
    } else {
      finish_ss3(byte);
    }
    state_ = state::ground;
  } else {
    // A control byte cannot belong to the sequence: drop the sequence, keep the byte.
    state_ = state::ground;
    ground(byte);
  }
}

void key_decoder::after_linux_function_prefix(unsigned char byte) {
  state_ = state::ground;
  if (byte >= 'A' && byte <= 'E') {
    emit_extended(SCAN_F1 + (byte - 'A'));
  } else if (!is_final_byte(byte)) {
    ground(byte);
  }
}

void key_decoder::in_utf8(unsigned char byte) {
  if ((byte & 0xC0) != 0x80) {
    emit('?');  // the character broke off: it has no code page 437 byte
    state_ = state::ground;
    ground(byte);
    return;
  }
  code_point_ = (code_point_ << 6) | (byte & 0x3F);
  if (--utf8_remaining_ == 0) {
    state_ = state::ground;
    emit(static_cast<unsigned char>(cp437_from_unicode(code_point_)));
  }
}

void key_decoder::ground(unsigned char byte) {
  if (byte == ESC) {
    state_ = state::escape;
  } else if (byte == CR || byte == LF) {
    last_was_cr_ = byte == CR;
    emit(KEY_ENTER);
  } else if (byte == DEL || byte == 0x08) {
    emit(KEY_BACKSPACE);
  } else if (byte == 0) {
    // Ctrl-@ (Ctrl-Space): a key code 0 would announce an extended key and take the next key
    // typed for its scan code.
  } else if (byte < 0x80) {
    emit(byte);
  } else if (single_byte_) {
    emit(single_byte_keys_[byte - 0x80]);
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    state_ = state::utf8;
    code_point_ = byte & 0x1F;
    utf8_remaining_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    state_ = state::utf8;
    code_point_ = byte & 0x0F;
    utf8_remaining_ = 2;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    state_ = state::utf8;
    code_point_ = byte & 0x07;
    utf8_remaining_ = 3;
  } else {
    emit('?');  // a byte that cannot start a UTF-8 character
  }
}

void key_decoder::finish_csi(unsigned char final_byte) {
  int scan =
      final_byte == '~' ? scan_by_tilde_number(first_parameter()) : scan_by_final(final_byte);
  if (scan >= 0) {
    emit_extended(scan);
  }
}

void key_decoder::finish_ss3(unsigned char final_byte) {
  int scan = scan_by_final(final_byte);
  if (scan >= 0) {
    emit_extended(scan);
  }
}

void key_decoder::timed_out() {
  if (state_ == state::escape) {
    emit(KEY_ESC);
  }
  if (state_ != state::utf8) {
    state_ = state::ground;
  }
}

void key_decoder::end_of_input() {
  if (state_ == state::utf8) {
    emit('?');
  }
  timed_out();
  state_ = state::ground;
}
