// The meaning of an ADIF record's values: dates, times, the band, Finland by DXCC or call, and
// the confirmations and the cards sent that its statuses and dates tell.
#include "log/adif_values.h"

#include <cstring>

#include "log/bands.h"
#include "log/log_book.h"
#include "text/ascii.h"

namespace {

// A station's call district by its prefix: OF, OG, OH, OI or OJ and a digit. Market Reef
// (OJ0) is no part of Finland.
bool has_finnish_prefix(const char (&call)[ADIF_CALL_CAPACITY]) {
  uint64_t upper = adif_upper_word(adif_first_word(call).bytes);
  auto first = static_cast<unsigned char>(upper);
  auto second = static_cast<unsigned char>(upper >> 8);
  auto digit = static_cast<unsigned char>(upper >> 16);
  if (first != 'O' || second < 'F' || second > 'J' || !is_ascii_digit(static_cast<char>(digit))) {
    return false;
  }
  return !(second == 'J' && digit == '0');
}

bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Whether a field's text is word (of fewer than eight bytes, no lower-case letter), its letters
// in any case.
template <size_t capacity>
bool field_is(const char (&field)[capacity], uint64_t word) {
  return adif_upper_word(adif_first_word(field).bytes) == word;
}

bool is_confirmation(const char (&status)[ADIF_NUMBER_CAPACITY]) {
  uint64_t upper = adif_upper_word(adif_first_word(status).bytes);
  return upper == 'Y' || upper == 'V';
}

// A status field that is there decides; without one, a valid date of receipt confirms.
bool confirms(const char (&status)[ADIF_NUMBER_CAPACITY],
              const char (&received)[ADIF_NUMBER_CAPACITY + 1], int32_t latest) {
  if (status[0] != 0) {
    return is_confirmation(status);
  }
  return adif_date_value(received, latest) > 0;
}

}  // namespace

bool adif_in_finland(const adif_record& record) {
  adif_word first = adif_first_word(record.call);
  size_t length = first.length < 8 ? first.length : strlen(record.call);
  if (length >= 3) {
    // The last three bytes taken out of a word, not put together in memory: a load of bytes
    // stored one by one just before waits for the stores.
    uint64_t last = length < 8 ? first.bytes << (8 * (8 - length))
                               : adif_word_at(record.call + length - 8).bytes;
    uint64_t end = adif_upper_word(last >> 40);
    if (end == adif_packed("/AM") || end == adif_packed("/MM")) {
      return false;  // aboard an aircraft or a ship, in no municipality
    }
  }
  int dxcc = adif_number_value(record.dxcc, 4);
  if (dxcc >= 0) {
    return dxcc == ADIF_DXCC_FINLAND || dxcc == ADIF_DXCC_ALAND;
  }
  return has_finnish_prefix(record.call);
}

int32_t adif_date_value(const char (&text)[ADIF_NUMBER_CAPACITY + 1], int32_t latest) {
  adif_word word = adif_first_word(text);
  if (word.length == 0) {
    return 0;
  }
  if (word.length != 8 || text[8] != 0 || !adif_all_digits(word)) {
    return -1;
  }
  // Each part from its digits: no division.
  int year = adif_digit(word, 0) * 1000 + adif_digit(word, 1) * 100 + adif_digit(word, 2) * 10 +
             adif_digit(word, 3);
  int month = adif_digit(word, 4) * 10 + adif_digit(word, 5);
  int day = adif_digit(word, 6) * 10 + adif_digit(word, 7);
  int value = year * 10000 + month * 100 + day;
  static constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1930 || month < 1 || month > 12 || day < 1) {
    return -1;
  }
  int days = DAYS[month - 1] + (month == 2 && is_leap_year(year) ? 1 : 0);
  return day <= days && value <= latest ? value : -1;
}

int16_t adif_time_value(const char (&text)[ADIF_NUMBER_CAPACITY]) {
  adif_word word = adif_first_word(text);
  if ((word.length != 4 && word.length != 6) || !adif_all_digits(word)) {
    return NO_TIME;
  }
  int hours = adif_digit(word, 0) * 10 + adif_digit(word, 1);
  int minutes = adif_digit(word, 2) * 10 + adif_digit(word, 3);
  return hours < 24 && minutes < 60 ? static_cast<int16_t>(hours * 60 + minutes) : NO_TIME;
}

uint16_t adif_contact_flags(const adif_record& record, int32_t latest) {
  uint16_t flags = 0;
  if (field_is(record.mode, adif_packed("CW"))) {
    flags |= CONTACT_CW;
  }
  if (record.prop_mode[0] != 0) {
    const auto& propagation = record.prop_mode;
    if (field_is(propagation, adif_packed("RPT")) || field_is(propagation, adif_packed("ECH")) ||
        equal_ignoring_ascii_case(propagation, "INTERNET")) {
      flags |= CONTACT_RELAYED;
    }
    if (field_is(propagation, adif_packed("AUR")) || field_is(propagation, adif_packed("AUE"))) {
      flags |= CONTACT_AURORA;
    }
  }
  if (confirms(record.qsl_rcvd, record.qsl_rcvd_date, latest)) {
    flags |= CONTACT_CONFIRMED;
  }
  if (confirms(record.lotw_qsl_rcvd, record.lotw_rcvd_date, latest)) {
    flags |= CONTACT_CONFIRMED | CONTACT_LOTW;
  }
  // Of the statuses Y alone is sent: R and Q are a card still to send, N and I none. Without
  // one, a valid date of sending tells it went.
  if (record.qsl_sent[0] != 0 || record.qsl_sent_date[0] != 0 || record.lotw_qsl_sent[0] != 0) {
    flags |= CONTACT_SENT_TOLD;
  }
  if (record.qsl_sent[0] != 0 ? field_is(record.qsl_sent, 'Y')
                              : adif_date_value(record.qsl_sent_date, latest) > 0) {
    flags |= CONTACT_CARD_SENT;
  }
  if (field_is(record.lotw_qsl_sent, 'Y')) {
    flags |= CONTACT_LOTW_SENT;
  }
  return flags;
}
int adif_band_of(const adif_record& record) {
  adif_word name = adif_first_word(record.band);
  int band = name.length < 8 ? band_by_lower_word(adif_lower_word(name.bytes)) : BAND_UNKNOWN;
  return band != BAND_UNKNOWN ? band : band_by_frequency(record.freq);
}
