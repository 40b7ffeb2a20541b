// What the values of an ADIF record mean to the program: numbers of a few digits, dates and
// times, the band, whether the contact is in Finland, and what the record tells of its
// confirmations and of the cards sent. The log book and the marks read records by these.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "log/adif_reader.h"
#include "text/ascii.h"

constexpr int ADIF_DXCC_FINLAND = 224;
constexpr int ADIF_DXCC_ALAND = 5;

// The value of a text of one to `most` (at most 9) ASCII digits, or -1. Inline: every record
// reads several numbers by it.
inline int adif_digits_value(const char* text, size_t most) {
  int value = 0;
  size_t digits = 0;
  for (; digits <= most && is_ascii_digit(text[digits]); digits++) {
    value = value * 10 + (text[digits] - '0');
  }
  return digits > 0 && digits <= most && text[digits] == 0 ? value : -1;
}

// A record's fields are read eight bytes at a time: each record has several numbers, a call, a
// mode and a band to be read, and the bytes of each one by one cost more than all the rest of
// its counting. Every field has room for eight bytes, and its text ends at a 0 within it or
// goes on in the next eight.
constexpr uint64_t ADIF_ONES = 0x0101010101010101ULL;
constexpr uint64_t ADIF_HIGHS = 0x80 * ADIF_ONES;

// Eight bytes of a text as a word, the first lowest, those from its ending 0 on cleared, and how
// many bytes of the eight the text takes (8: it may go on).
struct adif_word {
  uint64_t bytes;
  unsigned length;
};

inline adif_word adif_word_at(const char* at) {
  static_assert(std::endian::native == std::endian::little);
  uint64_t word = 0;
  memcpy(&word, at, sizeof word);
  // The lowest byte marked is the first 0; a borrow may mark bytes above it, never below.
  uint64_t zeros = (word - ADIF_ONES) & ~word & ADIF_HIGHS;
  if (zeros == 0) {
    return {word, 8};
  }
  unsigned length = static_cast<unsigned>(std::countr_zero(zeros)) / 8;
  return {word & ((uint64_t{1} << (8 * length)) - 1), length};
}

// The first eight bytes of a field of a record.
template <size_t capacity>
adif_word adif_first_word(const char (&field)[capacity]) {
  static_assert(capacity >= 8, "a field has room for a word");
  return adif_word_at(field);
}

// The high bit of each byte of word from first to last (ASCII bytes, first > 0).
constexpr uint64_t adif_bytes_between(uint64_t word, unsigned char first, unsigned char last) {
  uint64_t ascii = word & (0x7F * ADIF_ONES);
  uint64_t from_first = ascii + (0x80 - first) * ADIF_ONES;
  uint64_t past_last = ascii + (0x80 - last - 1) * ADIF_ONES;
  return from_first & ~past_last & ~word & ADIF_HIGHS;
}

// A word's ASCII letters in upper case, as ascii_upper has them, or in lower case.
constexpr uint64_t adif_upper_word(uint64_t word) {
  return word ^ (adif_bytes_between(word, 'a', 'z') >> 2);
}
constexpr uint64_t adif_lower_word(uint64_t word) {
  return word | (adif_bytes_between(word, 'A', 'Z') >> 2);
}

// Up to eight bytes of a text as a word, as adif_word_at has them.
constexpr uint64_t adif_packed(const char* text) {
  uint64_t word = 0;
  for (int i = 0; i < 8 && text[i] != 0; i++) {
    word |= static_cast<uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
  }
  return word;
}

// Whether each of a word's bytes is an ASCII digit, those past its length taken for '0'.
constexpr bool adif_all_digits(adif_word word) {
  uint64_t kept = word.length == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * word.length)) - 1;
  uint64_t digits = word.bytes | (~kept & ('0' * ADIF_ONES));
  constexpr uint64_t LOW_HALVES = 0x0F * ADIF_ONES;
  return (digits & ~LOW_HALVES) == '0' * ADIF_ONES &&
         (((digits & LOW_HALVES) + 6 * ADIF_ONES) & ~LOW_HALVES) == 0;
}

// The i-th digit of a word of ASCII digits.
constexpr int adif_digit(adif_word word, int i) {
  return static_cast<int>((word.bytes >> (8 * i)) & 0x0F);
}

// The value of a word of one to `most` (at most 8) ASCII digits, or -1, as adif_digits_value
// has it of a text of as many bytes.
constexpr int adif_word_digits(adif_word word, unsigned most) {
  if (word.length == 0 || word.length > most || !adif_all_digits(word)) {
    return -1;
  }
  // The digits moved up so that the first is the highest of eight (the word holds nothing past
  // its length), and then added up in pairs, fours and eights, each as one multiply.
  uint64_t value = (word.bytes & (0x0F * ADIF_ONES)) << (8 * (8 - word.length));
  value = (value * 10 + (value >> 8)) & (0xFF * 0x0001000100010001ULL);
  value = (value * 100 + (value >> 16)) & (0xFFFF * 0x0000000100000001ULL);
  value = (value * 10000 + (value >> 32)) & 0xFFFFFFFFULL;
  return static_cast<int>(value);
}

// The value of a number field of a record, as adif_digits_value(field, most) has it.
template <size_t capacity>
int adif_number_value(const char (&field)[capacity], unsigned most) {
  static_assert(capacity <= 8, "the text is within the first word");
  return adif_word_digits(adif_first_word(field), most);
}

// Whether the contact of a record is in Finland (Åland too): its DXCC, else its call's prefix;
// a station aboard an aircraft or a ship is in no municipality.
bool adif_in_finland(const adif_record& record);

// An ADIF date's YYYYMMDD value, 0 for none given, or -1 for one that is no calendar date
// (ADIF's dates begin in 1930) or lies after latest.
int32_t adif_date_value(const char (&text)[ADIF_NUMBER_CAPACITY + 1], int32_t latest);

// Minutes after midnight of an ADIF time (HHMM or HHMMSS), or NO_TIME.
int16_t adif_time_value(const char (&text)[ADIF_NUMBER_CAPACITY]);

// A record's band (BAND, else FREQ), or BAND_UNKNOWN.
int adif_band_of(const adif_record& record);

// The contact flags that a record's own fields give (contact_flag): its mode's and
// propagation's traits, its confirmations (dates of receipt after latest confirm nothing) and
// what it tells of the station's own.
uint16_t adif_contact_flags(const adif_record& record, int32_t latest);
