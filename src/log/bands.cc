#include "log/bands.h"

#include "log/adif_values.h"
#include "text/ascii.h"

namespace {

// The names are kept in the table itself, so that the table needs no relocation and stays
// read-only.
struct band_edges {
  char name[8];
  int64_t lowest_hz;
  int64_t highest_hz;
};

constexpr int64_t MHZ = 1000000;
constexpr int64_t KHZ = 1000;

constexpr band_edges BANDS[] = {
    {"2190m", 135700, 137800},
    {"630m", 472 * KHZ, 479 * KHZ},
    {"560m", 501 * KHZ, 504 * KHZ},
    {"160m", 1800 * KHZ, 2000 * KHZ},
    {"80m", 3500 * KHZ, 4000 * KHZ},
    {"60m", 5060 * KHZ, 5450 * KHZ},
    {"40m", 7000 * KHZ, 7300 * KHZ},
    {"30m", 10100 * KHZ, 10150 * KHZ},
    {"20m", 14000 * KHZ, 14350 * KHZ},
    {"17m", 18068 * KHZ, 18168 * KHZ},
    {"15m", 21000 * KHZ, 21450 * KHZ},
    {"12m", 24890 * KHZ, 24990 * KHZ},
    {"10m", 28000 * KHZ, 29700 * KHZ},
    {"8m", 40 * MHZ, 45 * MHZ},
    {"6m", 50 * MHZ, 54 * MHZ},
    {"5m", 54 * MHZ + 1, 69900 * KHZ},
    {"4m", 70 * MHZ, 71 * MHZ},
    {"2m", 144 * MHZ, 148 * MHZ},
    {"1.25m", 222 * MHZ, 225 * MHZ},
    {"70cm", 420 * MHZ, 450 * MHZ},
    {"33cm", 902 * MHZ, 928 * MHZ},
    {"23cm", 1240 * MHZ, 1300 * MHZ},
    {"13cm", 2300 * MHZ, 2450 * MHZ},
    {"9cm", 3300 * MHZ, 3500 * MHZ},
    {"6cm", 5650 * MHZ, 5925 * MHZ},
    {"3cm", 10000 * MHZ, 10500 * MHZ},
    {"1.25cm", 24000 * MHZ, 24250 * MHZ},
    {"6mm", 47000 * MHZ, 47200 * MHZ},
    {"4mm", 75500 * MHZ, 81000 * MHZ},
    {"2.5mm", 119980 * MHZ, 123000 * MHZ},
    {"2mm", 134000 * MHZ, 149000 * MHZ},
    {"1mm", 241000 * MHZ, 250000 * MHZ},
    {"submm", 300000 * MHZ, 7500000 * MHZ},
};
constexpr int BAND_COUNT = sizeof BANDS / sizeof BANDS[0];

// A text of up to eight bytes as a word, its ASCII letters in lower case: as a record's field
// is read.
constexpr uint64_t lower_word(const char* text) {
  return adif_lower_word(adif_packed(text));
}

// The bands by their names' words, each in a slot of its own under a multiplier chosen for
// them (make_band_words holds it to that): a name is looked up by one multiply and one
// comparison, whatever the band. An empty slot holds the word of no text, which no name is.
constexpr int BAND_SLOT_BITS = 6;
constexpr uint64_t BAND_MULTIPLIER = 0xB45D69A3275007EBULL;
static_assert(BAND_COUNT <= (1 << BAND_SLOT_BITS));

constexpr size_t band_slot(uint64_t word) {
  return static_cast<size_t>((word * BAND_MULTIPLIER) >> (64 - BAND_SLOT_BITS));
}

struct band_words {
  uint64_t words[1 << BAND_SLOT_BITS];
  int8_t bands[1 << BAND_SLOT_BITS];
  bool each_alone;
};

constexpr band_words make_band_words() {
  band_words table{};
  for (int8_t& band : table.bands) {
    band = BAND_UNKNOWN;
  }
  table.each_alone = true;
  for (int i = 0; i < BAND_COUNT; i++) {
    uint64_t word = lower_word(BANDS[i].name);
    size_t slot = band_slot(word);
    table.each_alone = table.each_alone && table.bands[slot] == BAND_UNKNOWN;
    table.words[slot] = word;
    table.bands[slot] = static_cast<int8_t>(i);
  }
  return table;
}

constexpr band_words BAND_WORDS = make_band_words();
static_assert(BAND_WORDS.each_alone, "two bands share a slot: change the multiplier");

constexpr int index_of(const char* name) {
  for (int i = 0; i < BAND_COUNT; i++) {
    const char* a = BANDS[i].name;
    const char* b = name;
    while (*a != 0 && *a == *b) {
      a++;
      b++;
    }
    if (*a == 0 && *b == 0) {
      return i;
    }
  }
  return BAND_UNKNOWN;
}

}  // namespace

const int BAND_2M = index_of("2m");
const int BAND_70CM = index_of("70cm");

int band_by_lower_word(uint64_t word) {
  size_t slot = band_slot(word);
  return BAND_WORDS.words[slot] == word ? BAND_WORDS.bands[slot] : BAND_UNKNOWN;
}

int band_by_name(const char* name) {
  for (int i = 0; i < 8; i++) {
    if (name[i] == 0) {
      return band_by_lower_word(lower_word(name));
    }
  }
  return BAND_UNKNOWN;  // longer than any band's name
}

// The frequency is read digit by digit, not with the C library, whose decimal point follows
// the locale.
int band_by_frequency(const char* megahertz) {
  int64_t whole = 0;
  int digits = 0;
  const char* p = megahertz;
  for (; is_ascii_digit(*p); p++, digits++) {
    if (whole < 100000000) {
      whole = whole * 10 + (*p - '0');
    }
  }
  int64_t hertz = whole * MHZ;
  if (*p == '.') {
    p++;
    int64_t place = MHZ / 10;
    for (; is_ascii_digit(*p); p++, digits++) {
      hertz += (*p - '0') * place;
      place /= 10;
    }
  }
  if (digits == 0 || *p != 0) {
    return BAND_UNKNOWN;
  }
  for (int i = 0; i < BAND_COUNT; i++) {
    if (hertz >= BANDS[i].lowest_hz && hertz <= BANDS[i].highest_hz) {
      return i;
    }
  }
  return BAND_UNKNOWN;
}

const char* band_name(int band) {
  return band >= 0 && band < BAND_COUNT ? BANDS[band].name : "?";
}
