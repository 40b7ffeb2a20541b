#include "data/certificates.h"

#include <cstring>

#include "data/line_reader.h"

certificate certificates[MAX_CERTIFICATES];
int certificate_count = 0;
bool certificates_truncated = false;

const char* const cert_keywords[KEYWORD_COUNT + 1] = {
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
    nullptr,
};

namespace {

const int CERTIFICATE_LINE_MAX = 80;
const int FIRST_VALID_YEAR = 1974;
const int LOWEST_UHF_MHZ = 432;
const char GREATER_OR_EQUAL = '\xF2';
const char* const ALL = "Kaikki";
const int16_t MINIMUM_LIMIT = INT16_MAX;

void store_band(certificate& record, const char* value) {
  if (value[0] != GREATER_OR_EQUAL) {
    record.band = '*';
    return;
  }
  while (*value != 0 && !is_ascii_digit(*value)) {
    value++;
  }
  record.band = decimal_value(value, strlen(value)) < LOWEST_UHF_MHZ ? 'V' : 'U';
}

void store_minimums(certificate& record, int row, char* value) {
  size_t all_length = strlen(ALL);
  for (int column = 0; column < MAX_CLASSES; column++) {
    int number;
    if (starts_with_ignoring_ascii_case(value, ALL)) {
      number = district_counts[row];
      memmove(value, value + all_length, strlen(value + all_length) + 1);
    } else {
      size_t digits;
      number = saturating_decimal(value, strlen(value), MINIMUM_LIMIT, &digits);
      memmove(value, value + digits, strlen(value + digits) + 1);
      if (record.kind == 'K' && number > district_counts[row]) {
        number = district_counts[row];
      }
    }
    record.minimums[row][column] = static_cast<int16_t>(number);
    trim_left(value);
  }
}

}  // namespace

void clear_certificates() {
  for (certificate& record : certificates) {
    record.name[0] = 0;
    record.since_year = 0;
    record.since_day = 0;
    record.since_month = 0;
    record.band = '*';
    record.mode = '*';
    record.op_class = '*';
    record.class_count = 1;
    memset(record.minimums, 0, sizeof record.minimums);
  }
  certificate_count = 0;
}

int match_keyword(const char* const* table, char* text) {
  trim_left(text);
  trim_right(text);
  for (int index = 0; table[index] != nullptr; index++) {
    if (!starts_with_ignoring_ascii_case(text, table[index])) {
      continue;
    }
    size_t length = strlen(table[index]);
    memmove(text, text + length, strlen(text + length) + 1);
    trim_left(text);
    if (text[0] == ':') {
      memmove(text, text + 1, strlen(text + 1) + 1);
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

int load_certificates(FILE* in) {
  clear_certificates();
  certificates_truncated = false;
  bool started = false;
  char line[CERTIFICATE_LINE_MAX + 1];
  while (read_line(in, line, CERTIFICATE_LINE_MAX) >= 0) {
    trim_right(line);
    trim_left(line);
    if (line[0] == 0) {
      continue;
    }
    int keyword = match_keyword(cert_keywords, line);
    if (keyword < 0) {
      continue;
    }
    if (keyword == KEYWORD_CERTIFICATE) {
      if (started) {
        if (certificate_count + 1 == MAX_CERTIFICATES) {
          certificates_truncated = true;
          break;
        }
        certificate_count++;
      }
      started = true;
    }
    certificate& record = certificates[certificate_count];
    const char* value = line;
    switch (keyword) {
      case KEYWORD_CERTIFICATE:
        copy_bounded(record.name, sizeof record.name, value);
        record.kind = strstr(record.name, "OHCA") != nullptr ? 'K' : 'R';
        break;
      case KEYWORD_SINCE: {
        date since = parse_date(line);
        record.since_day = static_cast<int8_t>(since.day);
        record.since_month = static_cast<int8_t>(since.month);
        record.since_year = static_cast<int16_t>(since.year);
        break;
      }
      case KEYWORD_OP_CLASS:
        record.op_class = value[0];
        break;
      case KEYWORD_MODE:
        record.mode = value[0];
        break;
      case KEYWORD_BAND:
        store_band(record, value);
        break;
      case KEYWORD_MINIMUMS:
        break;
      case KEYWORD_CLASSES:
        if (value[0] != 0) {
          record.class_count = MAX_CLASSES;
        }
        break;
      default:
        store_minimums(record, keyword - KEYWORD_FIRST_DISTRICT, line);
        break;
    }
  }
  if (!started) {
    return 1;
  }
  certificate_count++;
  return 0;
}
