// What the values of an ADIF record mean to the program: numbers of a few digits, dates and
// times, the band, whether the contact is in Finland, and what the record tells of its
// confirmations and of the cards sent. The log book and the marks read records by these.
#pragma once

#include <cstddef>
#include <cstdint>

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

// Whether the contact of a record is in Finland (Åland too): its DXCC, else its call's prefix;
// a station aboard an aircraft or a ship is in no municipality.
bool adif_in_finland(const adif_record& record);

// An ADIF date's YYYYMMDD value, 0 for none given, or -1 for one that is no calendar date
// (ADIF's dates begin in 1930) or lies after latest.
int32_t adif_date_value(const char* text, int32_t latest);

// Minutes after midnight of an ADIF time (HHMM or HHMMSS), or NO_TIME.
int16_t adif_time_value(const char* text);

// A record's band (BAND, else FREQ), or BAND_UNKNOWN.
int adif_band_of(const adif_record& record);

// The contact flags that a record's own fields give (contact_flag): its mode's and
// propagation's traits, its confirmations (dates of receipt after latest confirm nothing) and
// what it tells of the station's own.
uint16_t adif_contact_flags(const adif_record& record, int32_t latest);
