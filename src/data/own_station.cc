#include "data/own_station.h"

#include <cstring>

#include "data/certificates.h"
#include "data/line_reader.h"
#include "text/ascii.h"

namespace {
const int OWN_LINE_MAX = 80;
}  // namespace

const char* const own_keywords[OWN_KEYWORD_COUNT + 1] = {
    "Tunnus", "Nimi", "Osoite", "Postitoimipaikka", "Kunta", nullptr,
};

int own_municipality_number(const char* text) {
  while (*text == ' ') {
    text++;
  }
  size_t digits = 0;
  int number = saturating_decimal(text, strlen(text), 999, &digits);
  // "206 Helsinki", as a hand may write it, is the number 206.
  char after = text[digits];
  return digits >= 1 && digits <= 3 && (after == 0 || after == ' ') ? number : -1;
}

void load_own_station(own_station& station, FILE* in) {
  station = own_station{};
  station.municipality = -1;
  char line[data_line_capacity(OWN_LINE_MAX)];
  padding_knowledge padding;
  while (read_data_line(in, line, OWN_LINE_MAX, padding) >= 0) {
    trim_right(line);
    trim_left(line);
    int keyword = line[0] == 0 ? -1 : match_keyword(own_keywords, line);
    if (keyword == OWN_MUNICIPALITY) {
      station.municipality = own_municipality_number(line);
    } else if (keyword >= 0) {
      copy_bounded(station.texts[keyword], OWN_TEXT_CAPACITY, line);
    }
  }
}

size_t own_station_text(const own_station& station, char* out, size_t capacity) {
  size_t used = 0;
  for (int keyword = 0; keyword < OWN_KEYWORD_COUNT && used < capacity; keyword++) {
    char value[OWN_TEXT_CAPACITY] = "";
    if (keyword == OWN_MUNICIPALITY) {
      if (station.municipality >= 0) {
        snprintf(value, sizeof value, "%03d", station.municipality);
      }
    } else {
      copy_bounded(value, sizeof value, station.texts[keyword]);
    }
    int written = snprintf(out + used, capacity - used, "%s: %s\r\n", own_keywords[keyword], value);
    if (written < 0) {
      break;
    }
    used += static_cast<size_t>(written) < capacity - used ? static_cast<size_t>(written)
                                                           : capacity - used - 1;
  }
  return used;
}
