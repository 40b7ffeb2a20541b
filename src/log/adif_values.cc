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
bool has_finnish_prefix(const char* call) {
  static constexpr char PREFIXES[][3] = {"OF", "OG", "OH", "OI", "OJ"};
  for (const char* prefix : PREFIXES) {
    if (starts_with_ignoring_ascii_case(call, prefix) && is_ascii_digit(call[2])) {
      return !(ascii_upper(call[1]) == 'J' && call[2] == '0');
    }
  }
  return false;
}

bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool is_confirmation(const char* text) {
  return equal_ignoring_ascii_case(text, "Y") || equal_ignoring_ascii_case(text, "V");
}

// A status field that is there decides; without one, a valid date of receipt confirms.
bool confirms(const char* status, const char* received, int32_t latest) {
  if (status[0] != 0) {
    return is_confirmation(status);
  }
  return adif_date_value(received, latest) > 0;
}

}  // namespace

bool adif_in_finland(const adif_record& record) {
  size_t length = strlen(record.call);
  const char* end = record.call + (length >= 3 ? length - 3 : length);
  if (equal_ignoring_ascii_case(end, "/AM") || equal_ignoring_ascii_case(end, "/MM")) {
    return false;  // aboard an aircraft or a ship, in no municipality
  }
  int dxcc = adif_digits_value(record.dxcc, 4);
  if (dxcc >= 0) {
    return dxcc == ADIF_DXCC_FINLAND || dxcc == ADIF_DXCC_ALAND;
  }
  return has_finnish_prefix(record.call);
}

int32_t adif_date_value(const char* text, int32_t latest) {
  if (text[0] == 0) {
    return 0;
  }
  int value = adif_digits_value(text, 8);
  if (value < 0 || strlen(text) != 8) {
    return -1;
  }
  int year = value / 10000;
  int month = value / 100 % 100;
  int day = value % 100;
  static constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1930 || month < 1 || month > 12 || day < 1) {
    return -1;
  }
  int days = DAYS[month - 1] + (month == 2 && is_leap_year(year) ? 1 : 0);
  return day <= days && value <= latest ? value : -1;
}

int16_t adif_time_value(const char* text) {
  size_t length = strlen(text);
  int value = adif_digits_value(text, 6);
  if (value < 0 || (length != 4 && length != 6)) {
    return NO_TIME;
  }
  int hhmm = length == 6 ? value / 100 : value;
  int hours = hhmm / 100;
  int minutes = hhmm % 100;
  return hours < 24 && minutes < 60 ? static_cast<int16_t>(hours * 60 + minutes) : NO_TIME;
}

uint16_t adif_contact_flags(const adif_record& record, int32_t latest) {
  uint16_t flags = 0;
  if (equal_ignoring_ascii_case(record.mode, "CW")) {
    flags |= CONTACT_CW;
  }
  const char* propagation = record.prop_mode;
  if (equal_ignoring_ascii_case(propagation, "RPT") ||
      equal_ignoring_ascii_case(propagation, "ECH") ||
      equal_ignoring_ascii_case(propagation, "INTERNET")) {
    flags |= CONTACT_RELAYED;
  }
  if (equal_ignoring_ascii_case(propagation, "AUR") ||
      equal_ignoring_ascii_case(propagation, "AUE")) {
    flags |= CONTACT_AURORA;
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
  if (record.qsl_sent[0] != 0 ? equal_ignoring_ascii_case(record.qsl_sent, "Y")
                              : adif_date_value(record.qsl_sent_date, latest) > 0) {
    flags |= CONTACT_CARD_SENT;
  }
  if (equal_ignoring_ascii_case(record.lotw_qsl_sent, "Y")) {
    flags |= CONTACT_LOTW_SENT;
  }
  return flags;
}
int adif_band_of(const adif_record& record) {
  int band = band_by_name(record.band);
  return band != BAND_UNKNOWN ? band : band_by_frequency(record.freq);
}
