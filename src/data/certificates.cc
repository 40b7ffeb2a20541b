/*
 * Turns the text of a certificate file into records of a certificate_set. load_certificates
 * empties the set, then reads line by line; match_keyword strips the keyword from the line and
 * yields its index, and apply_keyword stores the remaining text in the record being filled. A
 * "Todiste" line after the first one moves on to the next record, so the order of lines decides
 * which record a value lands in. Lines without a known keyword are skipped.
 */
#include "data/certificates.h"

#include <cstring>

#include "data/line_reader.h"

// The order must follow cert_keyword_index, since match_keyword returns the position as the
// keyword. Letters beyond ASCII are code page 437 bytes (\x84 is ä, \x94 is ö), the form
// read_data_line delivers.
const char cert_keywords[KEYWORD_COUNT + 1][KEYWORD_CAPACITY] = {
    "Todiste",
    "Yhteydet alkaen",
    "Ty\x94skentelyluokka",
    "L\x84hetelaji",
    "Taajuusalue",
    "V\x84himm\x84ism\x84\x84r\x84t",
    "Luokka",
    "OH0",
    "OH1",
    "OH2",
    "OH3",
    "OH4",
    "OH5",
    "OH6",
    "OH7",
    "OH8",
    "OH9",
    "Yht.",
    "",
};

namespace {

const int CERTIFICATE_LINE_MAX = 80;
const int FIRST_VALID_YEAR = 1974;
const int LOWEST_UHF_MHZ = 432;
// The ≥ sign in code page 437.
const char GREATER_OR_EQUAL = '\xF2';
const char ALL[] = "Kaikki";
const size_t ALL_LENGTH = sizeof ALL - 1;
// Numbers stop at this limit, so the cast to int16_t in store_minimums cannot wrap.
const int16_t MINIMUM_LIMIT = INT16_MAX;

// Only a value that begins with the ≥ sign restricts the band: "≥144 MHz" gives 144, below 432, so
// BAND_144_MHZ_UP; "≥432 MHz" gives BAND_432_MHZ_UP.
band_code band_of(const char* value) {
  if (value[0] != GREATER_OR_EQUAL) {
    return BAND_ANY;
  }
  while (*value != 0 && !is_ascii_digit(*value)) {
    value++;
  }
  return decimal_value(value, strlen(value)) < LOWEST_UHF_MHZ ? BAND_144_MHZ_UP : BAND_432_MHZ_UP;
}

// Three numbers, whatever the class count; "Kaikki" means every current municipality of the
// row, and a municipality certificate cannot ask for more than there are.
void store_minimums(certificate& record, int row, int16_t available, char* value) {
  // With 30 available, a municipality certificate's "10 40 Kaikki" is stored as 10, 30, 30;
  // another kind keeps the 40.
  for (int column = 0; column < MAX_CLASSES; column++) {
    int number;
    if (starts_with_ignoring_ascii_case(value, ALL)) {
      number = available;
      remove_prefix(value, ALL_LENGTH);
    } else {
      size_t digits;
      number = saturating_decimal(value, strlen(value), MINIMUM_LIMIT, &digits);
      remove_prefix(value, digits);
      if (record.kind == KIND_MUNICIPALITY && number > available) {
        number = available;
      }
    }
    record.minimums[row][column] = static_cast<int16_t>(number);
    trim_left(value);
  }
}

// The narrowing casts lose nothing: parse_date returns either all zeros or a day, month and year
// within its checked ranges.
void store_since(certificate& record, char* value) {
  date since = parse_date(value);
  record.since_day = static_cast<int8_t>(since.day);
  record.since_month = static_cast<int8_t>(since.month);
  record.since_year = static_cast<int16_t>(since.year);
}

void start_certificate(certificate& record, const char* value) {
  copy_bounded(record.name, sizeof record.name, value);
  // The kind is judged by the stored name, so "OHCA" counts only within its 17 bytes and, unlike
  // the keywords, only in capitals.
  record.kind = strstr(record.name, "OHCA") != nullptr ? KIND_MUNICIPALITY : KIND_AURORA;
}

// What one keyword's line says about the record it belongs to.
void apply_keyword(certificate& record, int keyword, const municipality_register& registry,
                   char* value) {
  switch (keyword) {
    case KEYWORD_CERTIFICATE:
      start_certificate(record, value);
      break;
    case KEYWORD_SINCE:
      store_since(record, value);
      break;
    case KEYWORD_OP_CLASS:
      record.op_class = value[0];
      break;
    case KEYWORD_MODE:
      record.mode = value[0];
      break;
    case KEYWORD_BAND:
      record.band = band_of(value);
      break;
    case KEYWORD_MINIMUMS:
      // Nothing is stored for this line: the numbers come with the district and total keywords.
      break;
    case KEYWORD_CLASSES:
      if (value[0] != 0) {
        record.class_count = MAX_CLASSES;
      }
      break;
    default: {
      // OH0 (7) gives row 0, OH9 (16) row 9 and "Yht." (17) row 10, the total.
      int row = keyword - KEYWORD_FIRST_DISTRICT;
      store_minimums(record, row, registry.district_counts[row], value);
      break;
    }
  }
}

}  // namespace

void clear_certificates(certificate_set& set) {
  for (certificate& record : set.certificates) {
    record.name[0] = 0;
    record.since_year = 0;
    record.since_day = 0;
    record.since_month = 0;
    record.band = BAND_ANY;
    record.mode = NOT_GIVEN;
    record.op_class = NOT_GIVEN;
    record.class_count = 1;
    memset(record.minimums, 0, sizeof record.minimums);
  }
  set.certificate_count = 0;
}

int match_keyword(const char (*table)[KEYWORD_CAPACITY], char* text) {
  trim_left(text);
  trim_right(text);
  // The first entry that is a prefix of text wins, so a keyword that begins with another must
  // stand before it. "Yht. : 50" returns 17 and leaves "50".
  for (int index = 0; table[index][0] != 0; index++) {
    if (!starts_with_ignoring_ascii_case(text, table[index])) {
      continue;
    }
    remove_prefix(text, strlen(table[index]));
    trim_left(text);
    if (text[0] == ':') {
      remove_prefix(text, 1);
      trim_left(text);
    }
    return index;
  }
  return -1;
}

date parse_date(char* text) {
  const date invalid{0, 0, 0};
  while (*text != 0 && !is_ascii_digit(*text)) {
    text++;
  }
  if (*text == 0) {
    return invalid;
  }
  trim_right(text);
  char* first_dot = strchr(text, '.');
  if (first_dot == nullptr) {
    return invalid;
  }
  char* second_dot = strchr(first_dot + 1, '.');
  if (second_dot == nullptr) {
    return invalid;
  }
  date result;
  result.day = decimal_value(text, first_dot - text);
  result.month = decimal_value(first_dot + 1, second_dot - first_dot - 1);
  result.year = decimal_value(second_dot + 1, strlen(second_dot + 1));
  // "1.9.85" becomes 1 September 1985, while "1.9.05" becomes 1905 and fails the year check below.
  if (result.year < 100) {
    result.year += 1900;
  }
  // A year beyond the 16-bit field would be stored as a wrong, even negative, year.
  if (result.day < 1 || result.day > 31 || result.month < 1 || result.month > 12 ||
      result.year < FIRST_VALID_YEAR || result.year > INT16_MAX) {
    return invalid;
  }
  return result;
}

int load_certificates(certificate_set& set, const municipality_register& registry, FILE* in) {
  clear_certificates(set);
  // clear_certificates leaves this flag alone, so it is reset here.
  set.truncated = false;
  bool started = false;
  char line[data_line_capacity(CERTIFICATE_LINE_MAX)];
  // Kept across all lines of the stream, so that a run of padding is not scanned again for each
  // Ctrl-Z.
  padding_knowledge padding;
  while (read_data_line(in, line, CERTIFICATE_LINE_MAX, padding) >= 0) {
    trim_right(line);
    trim_left(line);
    int keyword = line[0] == 0 ? -1 : match_keyword(cert_keywords, line);
    if (keyword < 0) {
      continue;
    }
    // Lines before the first "Todiste" line go to the first record.
    if (keyword == KEYWORD_CERTIFICATE && started) {
      // During the loop certificate_count is the index of the record being filled, not yet a
      // count: at 5 the sixth record is in use and no further one exists.
      if (set.certificate_count + 1 == MAX_CERTIFICATES) {
        set.truncated = true;  // the seventh and all after it are left out
        break;
      }
      set.certificate_count++;
    }
    started = started || keyword == KEYWORD_CERTIFICATE;
    apply_keyword(set.certificates[set.certificate_count], keyword, registry, line);
  }
  if (!started) {
    return 1;
  }
  // Turns the index of the last record into the number of records.
  set.certificate_count++;
  return 0;
}
