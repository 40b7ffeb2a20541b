// The ASCII rules of DOS text that the data files, the names and the keys share: letters fold
// to upper case by ASCII alone (ä and Ä are different bytes), and numbers stop growing instead
// of overflowing.
#pragma once

#include <cstddef>

inline char ascii_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

// True when text begins with prefix, ASCII letters compared without case, other bytes exactly.
inline bool starts_with_ignoring_ascii_case(const char* text, const char* prefix) {
  for (size_t i = 0; prefix[i] != 0; i++) {
    if (ascii_upper(text[i]) != ascii_upper(prefix[i])) {
      return false;
    }
  }
  return true;
}

// True when the two texts are equal, ASCII letters compared without case.
inline bool equal_ignoring_ascii_case(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; a++, b++) {
    if (ascii_upper(*a) != ascii_upper(*b)) {
      return false;
    }
  }
  return *a == 0 && *b == 0;
}

// Copies at most capacity - 1 bytes of source (up to its 0) into target and terminates it.
inline void copy_bounded(char* target, size_t capacity, const char* source) {
  if (capacity == 0) {
    return;
  }
  size_t n = 0;
  for (; n + 1 < capacity && source[n] != 0; n++) {
    target[n] = source[n];
  }
  target[n] = 0;
}

// copy_bounded with the ASCII letters in upper case: the calls and the modes of the logs.
inline void copy_bounded_upper(char* target, size_t capacity, const char* source) {
  copy_bounded(target, capacity, source);
  for (char* c = target; *c != 0; c++) {
    *c = ascii_upper(*c);
  }
}

// The ASCII digits at the start of text[0..length) as a number, at most limit (>= 0): a long
// run of digits stops growing there. Sets *digits, when given, to how many digits there were.
inline int saturating_decimal(const char* text, size_t length, int limit, size_t* digits) {
  size_t i = 0;
  int value = 0;
  for (; i < length && is_ascii_digit(text[i]); i++) {
    int digit = text[i] - '0';
    value = digit > limit || value > (limit - digit) / 10 ? limit : value * 10 + digit;
  }
  if (digits != nullptr) {
    *digits = i;
  }
  return value;
}
