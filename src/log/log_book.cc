#include "log/log_book.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>

#include "data/successors.h"
#include "log/adif_reader.h"
#include "log/bands.h"
#include "log/threads.h"
#include "text/ascii.h"

namespace {

constexpr int DXCC_FINLAND = 224;
constexpr int DXCC_ALAND = 5;

// The value of a text of one to `most` (at most 9) ASCII digits, or -1.
int digits_value(const char* text, size_t most) {
  int value = 0;
  size_t digits = 0;
  for (; digits <= most && is_ascii_digit(text[digits]); digits++) {
    value = value * 10 + (text[digits] - '0');
  }
  return digits > 0 && digits <= most && text[digits] == 0 ? value : -1;
}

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

bool in_finland(const adif_record& record) {
  size_t length = strlen(record.call);
  const char* end = record.call + (length >= 3 ? length - 3 : length);
  if (equal_ignoring_ascii_case(end, "/AM") || equal_ignoring_ascii_case(end, "/MM")) {
    return false;  // aboard an aircraft or a ship, in no municipality
  }
  int dxcc = digits_value(record.dxcc, 4);
  if (dxcc >= 0) {
    return dxcc == DXCC_FINLAND || dxcc == DXCC_ALAND;
  }
  return has_finnish_prefix(record.call);
}

bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The YYYYMMDD value of an ADIF date, 0 for none given, or -1 for one that is no calendar
// date (ADIF's dates begin in 1930) or lies after latest.
int32_t date_value(const char* text, int32_t latest) {
  if (text[0] == 0) {
    return 0;
  }
  int value = digits_value(text, 8);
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

// Minutes after midnight of an ADIF time (HHMM or HHMMSS), or NO_TIME.
int16_t time_value(const char* text) {
  size_t length = strlen(text);
  int value = digits_value(text, 6);
  if (value < 0 || (length != 4 && length != 6)) {
    return NO_TIME;
  }
  int hhmm = length == 6 ? value / 100 : value;
  int hours = hhmm / 100;
  int minutes = hhmm % 100;
  return hours < 24 && minutes < 60 ? static_cast<int16_t>(hours * 60 + minutes) : NO_TIME;
}

bool is_confirmation(const char* text) {
  return equal_ignoring_ascii_case(text, "Y") || equal_ignoring_ascii_case(text, "V");
}

// A status field that is there decides; without one, a valid date of receipt confirms.
bool confirms(const char* status, const char* received, int32_t latest) {
  if (status[0] != 0) {
    return is_confirmation(status);
  }
  return date_value(received, latest) > 0;
}

uint16_t flags_of(const adif_record& record, int32_t latest) {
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
                              : date_value(record.qsl_sent_date, latest) > 0) {
    flags |= CONTACT_CARD_SENT;
  }
  if (equal_ignoring_ascii_case(record.lotw_qsl_sent, "Y")) {
    flags |= CONTACT_LOTW_SENT;
  }
  return flags;
}

void copy_upper(char* target, size_t capacity, const char* source) {
  copy_bounded(target, capacity, source);
  for (char* c = target; *c != 0; c++) {
    *c = ascii_upper(*c);
  }
}

int district_of_slot(const municipality_register& registry, int slot) {
  if (slot < 0) {
    return OWN_DISTRICT_UNKNOWN;
  }
  return district_of(registry.municipalities[slot]);
}

// The own municipality of a contact: its current slot, or OWN_SLOT_OF_STATION when the log
// gives none, or OWN_SLOT_UNKNOWN; and its own district group.
struct own_place {
  int slot;
  int group;
};

own_place own_place_of(const adif_record& record, const municipality_register& registry,
                       const register_lookup& lookup) {
  int dxcc = digits_value(record.my_dxcc, 4);
  if (dxcc >= 0 && dxcc != DXCC_FINLAND && dxcc != DXCC_ALAND) {
    return {OWN_SLOT_UNKNOWN, OWN_DISTRICT_ABROAD};
  }
  if (record.my_state[0] == 0) {
    return {OWN_SLOT_OF_STATION, OWN_DISTRICT_OF_STATION};
  }
  int number = digits_value(record.my_state, 3);
  int slot = number >= 0 ? lookup.number_slot[number] : -1;
  if (slot < 0) {
    return {OWN_SLOT_UNKNOWN, OWN_DISTRICT_UNKNOWN};
  }
  return {slot, district_of_slot(registry, slot)};
}

// Adds the count of added to the table's entry of the same text, or enters it while the table
// has room.
template <typename entry, typename text_of_entry>
void add_count(entry* table, int& size, int most, const entry& added, text_of_entry text) {
  for (int i = 0; i < size; i++) {
    if (strcmp(text(table[i]), text(added)) == 0) {
      table[i].count += added.count;
      return;
    }
  }
  if (size < most) {
    table[size++] = added;
  }
}

const char* text_of_value(const own_value& value) {
  return value.value;
}

const char* text_of_call(const station_call& call) {
  return call.call;
}

void note_unknown_own(log_book& book, const char* value) {
  book.unknown_own++;
  own_value added{};
  copy_bounded(added.value, sizeof added.value, value);
  added.count = 1;
  add_count(book.unknown_own_values, book.unknown_own_value_count, MAX_OWN_VALUES, added,
            text_of_value);
}

void note_problem(std::vector<named_problem>& problems, const adif_record& record,
                  const char* value, int32_t date, int number, int record_number, int file) {
  if (problems.size() >= MAX_NAMED_PROBLEMS) {
    return;
  }
  named_problem& added = problems.emplace_back();
  copy_upper(added.call, sizeof added.call, record.call);
  copy_bounded(added.value, sizeof added.value, value);
  added.date = date;
  added.number = number;
  added.record_number = record_number;
  added.file = static_cast<uint8_t>(file);
}

constexpr int REMEMBERED_BANDS = 8;

// What the reading of one log looks up again and again: the bands, the last mode and own call
// seen, which most often the next record gives again.
struct log_reading {
  // The band names last met (their bytes as a number), and their bands: a log names a few
  // bands, in whatever order.
  uint64_t band_names[REMEMBERED_BANDS];
  int8_t bands[REMEMBERED_BANDS];
  int next_band;
  char mode_text[ADIF_SHORT_CAPACITY];
  uint8_t mode;
  int station_call;  // the last own call's place in the book's, or -1
  // The QTH and the grid square last kept in the book's texts (0 for none): a log gives the
  // same again and again, kept once.
  uint32_t qth;
  uint32_t grid;
};

void note_own_station(log_book& book, log_reading& reading, const adif_record& record) {
  int number = digits_value(record.my_state, 3);
  if (number >= 0) {
    book.own_numbers[number]++;
  }
  const char* given =
      record.station_callsign[0] != 0 ? record.station_callsign : record.operator_call;
  if (given[0] == 0) {
    return;
  }
  int last = reading.station_call;
  if (last >= 0 && equal_ignoring_ascii_case(book.station_calls[last].call, given)) {
    book.station_calls[last].count++;
    return;
  }
  char call[LOG_CALL_CAPACITY];
  copy_upper(call, sizeof call, given);
  for (int i = 0; i < book.station_call_count; i++) {
    if (strcmp(book.station_calls[i].call, call) == 0) {
      book.station_calls[i].count++;
      reading.station_call = i;
      return;
    }
  }
  if (book.station_call_count < MAX_STATION_CALLS) {
    reading.station_call = book.station_call_count;
    station_call& added = book.station_calls[book.station_call_count++];
    copy_bounded(added.call, sizeof added.call, call);
    added.count = 1;
  }
}

int band_of(const adif_record& record) {
  int band = band_by_name(record.band);
  return band != BAND_UNKNOWN ? band : band_by_frequency(record.freq);
}

// The band a record's BAND names, through the names met last.
int band_by_remembered_name(log_reading& reading, const char* text) {
  uint64_t name = 0;
  size_t length = strlen(text);
  if (length == 0 || length > sizeof name) {
    return band_by_name(text);
  }
  memcpy(&name, text, length);
  for (int i = 0; i < REMEMBERED_BANDS; i++) {
    if (reading.band_names[i] == name) {
      return reading.bands[i];
    }
  }
  int slot = reading.next_band;
  reading.next_band = (slot + 1) % REMEMBERED_BANDS;
  reading.band_names[slot] = name;
  reading.bands[slot] = static_cast<int8_t>(band_by_name(text));
  return reading.bands[slot];
}

int band_of(log_reading& reading, const adif_record& record) {
  int band = band_by_remembered_name(reading, record.band);
  return band != BAND_UNKNOWN ? band : band_by_frequency(record.freq);
}

// What the reading of one record knows of it beside the record itself.
struct record_facts {
  int32_t date;
  int16_t time;
  int8_t band;
  uint8_t mode;
  uint16_t flags;
  uint8_t file;
};

// Keeps a text among the book's texts; where it starts.
uint32_t keep_text(log_book& book, const char* text, bool upper) {
  if (text[0] == 0) {
    return 0;
  }
  auto at = static_cast<uint32_t>(book.texts.size());
  for (const char* c = text; *c != 0; c++) {
    book.texts.push_back(upper ? ascii_upper(*c) : *c);
  }
  book.texts.push_back(0);
  return at;
}

uint8_t mode_index(log_book& book, const char* mode) {
  char upper[LOG_MODE_CAPACITY];
  copy_upper(upper, sizeof upper, mode);
  for (int i = 0; i < book.mode_count; i++) {
    if (strcmp(book.modes[i], upper) == 0) {
      return static_cast<uint8_t>(i);
    }
  }
  if (book.mode_count == MAX_MODES) {
    return 0;
  }
  copy_bounded(book.modes[book.mode_count], LOG_MODE_CAPACITY, upper);
  return static_cast<uint8_t>(book.mode_count++);
}

uint8_t mode_of_record(log_book& book, log_reading& reading, const adif_record& record) {
  if (strcmp(record.mode, reading.mode_text) != 0) {
    copy_bounded(reading.mode_text, sizeof reading.mode_text, record.mode);
    reading.mode = mode_index(book, record.mode);
  }
  return reading.mode;
}

void add_contact(log_book& book, const adif_record& record, const record_facts& facts, int slot,
                 int former_slot, own_place own) {
  if (book.contacts.size() >= MAX_LOG_CONTACTS) {
    book.left_out++;
    return;
  }
  log_contact& contact = book.contacts.emplace_back();
  contact.call = keep_text(book, record.call, true);
  contact.mode = facts.mode;
  contact.date = facts.date;
  contact.time = facts.time;
  contact.slot = static_cast<int16_t>(slot);
  contact.own_slot = static_cast<int16_t>(own.slot);
  contact.band = facts.band;
  contact.own_group = static_cast<int8_t>(own.group);
  contact.flags = facts.flags;
  contact.file = facts.file;
  contact.former_slot = static_cast<int16_t>(former_slot);
}

// keep_text for a text that is most often the one kept last, at last (0 for none).
uint32_t keep_repeated_text(log_book& book, uint32_t& last, const char* text, bool upper) {
  if (last != 0 && (upper ? equal_ignoring_ascii_case(text_of(book, last), text)
                          : strcmp(text_of(book, last), text) == 0)) {
    return last;
  }
  uint32_t kept = keep_text(book, text, upper);
  if (kept != 0) {
    last = kept;
  }
  return kept;
}

void add_unplaced(log_book& book, log_reading& reading, const adif_record& record,
                  const record_facts& facts, const char* qth, own_place own) {
  if (book.unplaced.size() >= MAX_UNPLACED_CONTACTS) {
    book.left_out++;
    return;
  }
  unplaced_contact& contact = book.unplaced.emplace_back();
  contact.call = keep_text(book, record.call, true);
  contact.mode = facts.mode;
  contact.date = facts.date;
  contact.time = facts.time;
  contact.band = facts.band;
  contact.flags = facts.flags & PASSED_ON_FLAGS;
  contact.file = facts.file;
  contact.qth = keep_repeated_text(book, reading.qth, qth, false);
  contact.grid = keep_repeated_text(book, reading.grid, record.gridsquare, true);
  contact.own_slot = static_cast<int16_t>(own.slot);
  contact.own_group = static_cast<int8_t>(own.group);
  contact.traits = facts.flags & (CONTACT_CW | CONTACT_RELAYED | CONTACT_AURORA);
}

// Mixes a word into a hash: a multiply that carries every bit upward, a shift that brings the
// high ones back down.
constexpr uint64_t mix_word(uint64_t hash, uint64_t word) {
  hash = (hash ^ word) * 0x9E3779B97F4A7C15ULL;
  return hash ^ (hash >> 32);
}

// Mixes a text in, its ASCII letters in upper case, eight bytes to a word; the last word holds
// fewer (maybe none), so that no two texts give the same words.
uint64_t mix_text(uint64_t hash, const char* text) {
  uint64_t word = 0;
  int in_word = 0;
  for (const char* c = text; *c != 0; c++) {
    word |= static_cast<uint64_t>(static_cast<unsigned char>(ascii_upper(*c))) << (8 * in_word);
    if (++in_word == 8) {
      hash = mix_word(hash, word);
      word = 0;
      in_word = 0;
    }
  }
  return mix_word(hash, word);
}

// The hash of a contact's call, date, time (NO_TIME too), band and mode.
uint64_t contact_hash(const char* call, int32_t date, int16_t time, int band, const char* mode) {
  uint64_t hash = mix_text(mix_text(0, call), mode);
  hash = mix_word(hash, static_cast<uint32_t>(date) |
                            static_cast<uint64_t>(static_cast<uint16_t>(time)) << 32 |
                            static_cast<uint64_t>(static_cast<uint8_t>(band)) << 48);
  // The top bits sort the keys into buckets: every bit of the key reaches them.
  hash = (hash ^ (hash >> 33)) * 0xFF51AFD7ED558CCDULL;
  return hash ^ (hash >> 33);
}

// The key that tells one contact from another: call, date, time to the minute, band, mode. A
// record without a date or a time is never known to be another's copy by it: none is given.
bool contact_key(const char* call, int32_t date, int16_t time, int band, const char* mode,
                 uint64_t& key) {
  if (date <= 0 || time == NO_TIME) {
    return false;
  }
  key = contact_hash(call, date, time, band, mode);
  return true;
}

// The low bits of the key of a record that is no contact with or without municipality: its
// log, where it has no time (the records of one log without a time may be several contacts of
// one call, date, band and mode; those of two logs are one contact held twice), whether it
// has no time, and whether it is in Finland. The hash is above them.
constexpr uint64_t OTHER_FILE_BITS = 0xF;
constexpr uint64_t OTHER_TIMELESS = 0x10;
constexpr uint64_t OTHER_IN_FINLAND = 0x20;
constexpr uint64_t OTHER_LOW_BITS = 0x3F;
static_assert(MAX_LOG_FILES <= OTHER_FILE_BITS + 1);

// Moves each entry into its bucket (bucket_of gives one below buckets), in place: the entries of
// bucket b from starts[b] to starts[b + 1] afterwards, each bucket's in no order. Returns the
// starts, the last one's end after them.
template <typename entry, typename bucket_function>
std::vector<uint32_t> move_into_buckets(std::span<entry> entries, size_t buckets,
                                        bucket_function bucket_of) {
  std::vector<uint32_t> starts(buckets + 1);
  for (const entry& e : entries) {
    starts[bucket_of(e) + 1]++;
  }
  for (size_t i = 1; i < starts.size(); i++) {
    starts[i] += starts[i - 1];
  }
  // Each entry swapped into the bucket it belongs to, until the one taken out is of the bucket
  // being filled.
  std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
  for (size_t bucket = 0; bucket < next.size(); bucket++) {
    while (next[bucket] < starts[bucket + 1]) {
      entry moved = entries[next[bucket]];
      for (size_t home = bucket_of(moved); home != bucket; home = bucket_of(moved)) {
        std::swap(moved, entries[next[home]++]);
      }
      entries[next[bucket]++] = moved;
    }
  }
  return starts;
}

// Puts entries in the order of before, which orders by a 64-bit hash first: by the hash's top
// bits into buckets of about four entries, in place, then each bucket by before. The hashes
// are spread evenly, so that this takes two passes where a sort takes twenty.
template <typename entry, typename hash_of, typename less>
void sort_by_hash(std::span<entry> entries, hash_of hash, less before) {
  int bits = 1;
  while (bits < 20 && (size_t{1} << (bits + 2)) < entries.size()) {
    bits++;
  }
  int shift = 64 - bits;
  auto bucket_of = [&](const entry& e) { return static_cast<size_t>(hash(e) >> shift); };
  std::vector<uint32_t> starts = move_into_buckets<entry>(entries, size_t{1} << bits, bucket_of);
  for (size_t bucket = 0; bucket + 1 < starts.size(); bucket++) {
    for (size_t i = starts[bucket] + 1; i < starts[bucket + 1]; i++) {
      entry moved = entries[i];
      size_t j = i;
      for (; j > starts[bucket] && before(moved, entries[j - 1]); j--) {
        entries[j] = entries[j - 1];
      }
      entries[j] = moved;
    }
  }
}

int compare_key(const log_book& book, uint32_t call_a, int32_t date_a, int band_a, uint32_t call_b,
                int32_t date_b, int band_b) {
  int by_call = call_a == call_b ? 0 : strcmp(text_of(book, call_a), text_of(book, call_b));
  if (by_call != 0) {
    return by_call;
  }
  if (date_a != date_b) {
    return date_a < date_b ? -1 : 1;
  }
  return band_a - band_b;
}

// Whether two entries (of the contacts with or without municipality) are one contact.
template <typename entry, typename other>
bool same_contact(const log_book& book, const entry& a, const other& b) {
  return a.date > 0 && a.time != NO_TIME && a.date == b.date && a.time == b.time &&
         a.band == b.band && a.mode == b.mode &&
         strcmp(text_of(book, a.call), text_of(book, b.call)) == 0;
}

}  // namespace

void clear_log_book(log_book& book, time_t now) {
  book.file_count = 0;
  book.records = 0;
  book.in_finland = 0;
  book.identified = 0;
  book.broken_records = 0;
  book.broken.clear();
  book.invalid_dates = 0;
  book.invalid.clear();
  book.duplicates = 0;
  book.timeless_duplicates = 0;
  book.confirmations_from_logs = 0;
  book.last_date = 0;
  // A day of grace: a contact logged in a time zone east of the system's is already tomorrow.
  constexpr time_t DAY = 86400;
  book.latest_date = date_of(now + DAY);
  memset(book.unknown_numbers, 0, sizeof book.unknown_numbers);
  book.unknown.clear();
  book.unknown_own = 0;
  book.unknown_own_value_count = 0;
  book.left_out = 0;
  book.contacts.clear();
  book.unplaced.clear();
  book.texts.assign(1, '\0');
  book.mode_count = 1;
  book.modes[0][0] = 0;
  book.other_keys.clear();
  book.other_runs.clear();
  book.station_call_count = 0;
  memset(book.own_numbers, 0, sizeof book.own_numbers);
  book.station_slot = -1;
  book.station_group = OWN_DISTRICT_UNKNOWN;
  book.unknown_marks = 0;
  book.broken_marks = 0;
  book.unmarked = log_book::unmarked_state{};
  book.lookup.ready = false;
}

void set_station_municipality(log_book& book, const municipality_register& registry, int slot) {
  book.station_slot = slot;
  book.station_group = district_of_slot(registry, slot);
}

int own_group_of(const log_book& book, const log_contact& contact) {
  return contact.own_group == OWN_DISTRICT_OF_STATION ? book.station_group : contact.own_group;
}

int own_slot_of(const log_book& book, const log_contact& contact) {
  if (contact.own_slot == OWN_SLOT_OF_STATION) {
    return book.station_slot;
  }
  return contact.own_slot < 0 ? -1 : contact.own_slot;
}

const char* most_frequent_station_call(const log_book& book) {
  const station_call* best = nullptr;
  for (int i = 0; i < book.station_call_count; i++) {
    if (best == nullptr || book.station_calls[i].count > best->count) {
      best = &book.station_calls[i];
    }
  }
  return best != nullptr ? best->call : nullptr;
}

int most_frequent_own_number(const log_book& book) {
  int best = -1;
  for (int number = 0; number < MUNICIPALITY_NUMBERS; number++) {
    if (book.own_numbers[number] > 0 &&
        (best < 0 || book.own_numbers[number] > book.own_numbers[best])) {
      best = number;
    }
  }
  return best;
}

void format_log_date(int32_t date, char* text, size_t capacity) {
  snprintf(text, capacity, "%d.%d.%d", date % 100, date / 100 % 100, date / 10000);
}

void format_log_time(int16_t time, char* text, size_t capacity) {
  if (time == NO_TIME) {
    snprintf(text, capacity, "%s", "");
    return;
  }
  snprintf(text, capacity, "%02d.%02d", time / 60, time % 60);
}

int32_t date_of(time_t moment) {
  // The civil date of a day count since 1970-01-01 (the proleptic Gregorian calendar).
  long long days = static_cast<long long>(moment) / 86400;
  if (static_cast<long long>(moment) % 86400 < 0) {
    days--;
  }
  long long z = days + 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long day_of_era = z - era * 146097;
  long long year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  long long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  long long shifted_month = (5 * day_of_year + 2) / 153;
  long long day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  long long month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  long long year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return static_cast<int32_t>(year * 10000 + month * 100 + day);
}

namespace {

// Where a contact in Finland is: the current slot its STATE or its QTH names, or -1, and the
// former municipality's slot where it names one (else 0), as the card gives it. A number the
// register does not know is told in unknown_number.
int place_of(const adif_record& record, const municipality_register& registry,
             const register_lookup& lookup, int& unknown_number, int& former_slot) {
  unknown_number = -1;
  former_slot = 0;
  int number = digits_value(record.state, 3);
  if (number >= 0) {
    int slot = lookup.number_slot[number];
    if (slot < 0) {
      unknown_number = number;
    } else if (registry.municipalities[slot].number != number) {
      int named = find_entry(registry, number);
      former_slot = named >= registry.current_count ? named : 0;
    }
    return slot;
  }
  const folded_name* found = nullptr;
  if (record.qth[0] != 0) {
    found = entry_of_folded_name(lookup, record.qth);
  }
  // Some loggers write a QTH beyond ASCII only as QTH_INTL.
  if ((found == nullptr || found->slot < 0) && record.qth_intl[0] != 0) {
    found = entry_of_folded_name(lookup, record.qth_intl);
  }
  if (found == nullptr || found->slot < 0) {
    return -1;
  }
  former_slot = found->former_slot;
  return found->slot;
}

void note_other_record(log_book& book, const adif_record& record, const record_facts& facts,
                       bool in_finland) {
  if (facts.date <= 0) {
    return;
  }
  uint64_t key = contact_hash(record.call, facts.date, facts.time, facts.band, record.mode);
  key &= ~OTHER_LOW_BITS;
  // A contact in Finland counts there too.
  key |= in_finland ? OTHER_IN_FINLAND : 0;
  if (facts.time == NO_TIME) {
    key |= OTHER_TIMELESS | (facts.file & OTHER_FILE_BITS);
  }
  book.other_keys.push_back(key);
}

}  // namespace

namespace {

// Where the records of a reading go: a book, the summary of the file, the file's number.
struct record_target {
  log_book& book;
  log_file_summary& file;
  int file_number;
};

// Counts one record (or broken record) that the reader gave.
void count_item(const record_target& target, const municipality_register& registry,
                const register_lookup& lookup, log_reading& reading, const adif_reader& reader,
                adif_item item, const adif_record& record) {
  log_book& book = target.book;
  log_file_summary& file = target.file;
  int file_number = target.file_number;
  if (item == adif_item::broken) {
    note_problem(book.broken, record, "", 0, -1, reader.record_number, file_number);
    return;
  }
  if (record.call[0] == 0) {
    // A record without a call is no contact: it is named with the broken ones.
    book.broken_records++;
    note_problem(book.broken, record, "", 0, -1, reader.record_number, file_number);
    return;
  }
  record_facts facts{};
  facts.date = date_value(record.qso_date, book.latest_date);
  if (facts.date < 0) {
    book.invalid_dates++;
    note_problem(book.invalid, record, record.qso_date, 0, -1, reader.record_number, file_number);
    return;
  }
  facts.time = time_value(record.time_on);
  facts.band = static_cast<int8_t>(band_of(reading, record));
  facts.flags = flags_of(record, book.latest_date);
  facts.file = static_cast<uint8_t>(file_number);
  book.records++;
  file.records++;
  note_own_station(book, reading, record);
  if (facts.date > book.last_date) {
    book.last_date = facts.date;
  }
  if (!in_finland(record)) {
    note_other_record(book, record, facts, false);
    return;
  }
  book.in_finland++;
  int unknown_number = -1;
  int former_slot = 0;
  int slot = place_of(record, registry, lookup, unknown_number, former_slot);
  facts.mode = mode_of_record(book, reading, record);
  if (unknown_number >= 0) {
    book.unknown_numbers[unknown_number]++;
    note_problem(book.unknown, record, record.state, facts.date, unknown_number,
                 reader.record_number, file_number);
    note_other_record(book, record, facts, true);
    return;
  }
  if (slot < 0) {
    add_unplaced(book, reading, record, facts, record.qth[0] != 0 ? record.qth : record.qth_intl,
                 own_place_of(record, registry, lookup));
    return;
  }
  book.identified++;
  file.identified++;
  own_place own = own_place_of(record, registry, lookup);
  if (own.slot == OWN_SLOT_UNKNOWN && own.group == OWN_DISTRICT_UNKNOWN) {
    note_unknown_own(book, record.my_state);
  }
  add_contact(book, record, facts, slot, former_slot, own);
}

// Counts the records the reader gives until one ends at or after until; true when the log
// ended first.
bool read_records(const record_target& target, const municipality_register& registry,
                  const register_lookup& lookup, adif_reader& reader, long long until) {
  log_reading reading{};
  reading.station_call = -1;
  adif_record record;
  for (;;) {
    adif_item item = adif_read(reader, record);
    if (item == adif_item::end) {
      return true;
    }
    count_item(target, registry, lookup, reading, reader, item, record);
    if (adif_position(reader) >= until) {
      return false;
    }
  }
}

// Puts the other records' keys from `from` on in order, as a run of their own.
void end_other_run(log_book& book, size_t from) {
  if (from == book.other_keys.size()) {
    return;
  }
  std::span<uint64_t> run(book.other_keys.data() + from, book.other_keys.size() - from);
  sort_by_hash<uint64_t>(
      run, [](uint64_t key) { return key; }, std::less<uint64_t>());
  book.other_runs.push_back(static_cast<uint32_t>(from));
}

// A part of a long log, read by a thread into a book of its own, from a place where a record
// seems to begin (after an <EOR>) to the first record that ends at or after the next part's
// place. Whether the reading before it ends right where it began tells whether that was a
// record's beginning; where not, the part is read again from where that one ended.
struct log_part {
  long long start;
  long long until;            // the place of the next part that is not empty
  adif_reader* first_reader;  // the log's own reader, for the first part; else null
  std::unique_ptr<log_book> book;
  log_file_summary file;
  bool ended;        // the log ended in it
  bool gave_up;      // its reader gave up past the next part's place: it is read again
  bool empty;        // no <EOR> begins in its share of the log: the part before reads its bytes
  bool passed;       // not read: the records added had passed its start, or the log had ended
  long long end;     // where its last record ended
  bool read_failed;  // the log could not be read to its end: the records after it are not read
  int records_numbered;
  int broken_records;  // those the reader gave up
  bool read;           // all of the above is there to be taken (under part_progress's lock)
};

// What the threads that read the parts and the thread that adds them tell each other.
struct part_progress {
  std::mutex lock;
  // Each is told only when a thread waits for it: a thread woken on another CPU costs that CPU
  // a switch, which in a virtual machine is dear.
  std::condition_variable part_read;   // what the adding thread waits for
  std::condition_variable part_added;  // what the reading threads wait for
  const log_part* awaited = nullptr;   // the part the adding thread waits for
  int readers_waiting = 0;
  size_t added = 0;                                    // the parts added to the log's book
  std::vector<std::unique_ptr<log_book>> spare_books;  // of parts added, to read others into
  // Where the records added have ended, and whether the log ended in them: a part that begins
  // before that place, or after the log's end, is of no use. Only a hint to the readers.
  std::atomic<long long> reached{0};
  std::atomic<bool> log_ended{false};
  // Memory ran out on a thread: the others stop, and the log is not read (under the lock).
  bool out_of_memory = false;
};

// A reader of a part from start, its buffer untouched until it is read.
std::unique_ptr<adif_reader> part_reader(const log_bytes& bytes, long long size, long long start) {
  auto reader = std::make_unique_for_overwrite<adif_reader>();
  adif_start_within(*reader, bytes, size, start);
  return reader;
}

// What the parts of one log are read with.
struct part_reading {
  const log_bytes& bytes;
  long long size;
  int parts;
  const municipality_register& registry;
  const register_lookup& lookup;
  int file_number;
  int32_t latest_date;
};

// The place after the first <EOR> that begins in the log from the k-th part's share on (up to
// the end of that share alone, when within_share), or -1 where none does.
long long end_of_record_from(const part_reading& how, size_t k, bool within_share) {
  auto share_start = [&how](size_t i) { return how.size / how.parts * static_cast<long long>(i); };
  bool last = k + 1 >= static_cast<size_t>(how.parts);
  long long before = within_share && !last ? share_start(k + 1) : how.size;
  return adif_after_end_of_record(how.bytes, share_start(k), before, how.size);
}

// Reads a part with the thread's own reader (made at its first part), into a book that
// an added part left, or else a new one: memory that the threads take from the heaps and touch
// for the first time is dear, while the parts read are alike in size.
void read_part(log_part& part, const part_reading& how, std::unique_ptr<adif_reader>& own,
               part_progress& progress) {
  adif_reader* reader = part.first_reader;
  if (reader == nullptr) {
    if (own == nullptr) {
      own = part_reader(how.bytes, how.size, part.start);
    } else {
      adif_start_within(*own, how.bytes, how.size, part.start);
    }
    reader = own.get();
  }
  {
    std::lock_guard<std::mutex> hold(progress.lock);
    if (!progress.spare_books.empty()) {
      part.book = std::move(progress.spare_books.back());
      progress.spare_books.pop_back();
    }
  }
  if (part.book == nullptr) {
    // Not zeroed: clearing sets what is read, and a book's tables of names and values are
    // read only as far as they are filled.
    part.book = std::make_unique_for_overwrite<log_book>();
  }
  log_book& book = *part.book;
  clear_log_book(book, 0);
  book.latest_date = how.latest_date;
  record_target target{book, part.file, how.file_number};
  // A part read on a part's length past the next one's place, without a record, began inside
  // a value: where it ends, the part before tells.
  long long length = part.until - part.start;
  reader->give_up_after = part.until > LLONG_MAX - length ? LLONG_MAX : part.until + length;
  part.ended = read_records(target, how.registry, how.lookup, *reader, part.until);
  part.gave_up = reader->gave_up;
  end_other_run(book, 0);
  part.end = adif_position(*reader);
  part.read_failed = reader->read_failed;
  part.records_numbered = reader->record_number;
  part.broken_records = reader->broken_records;
}

// Finds where the k-th part begins and ends and reads it, and tells the adding thread. Each
// part's reader finds its own place and the next one's, side by side with the others. A part
// whose share of the log holds no <EOR> is empty: the records there are the part's before it,
// which reads on to the next <EOR> after its share; so only a part that holds one looks past
// its share, and the log is looked through twice at the most.
void take_part(log_part& part, size_t k, const part_reading& how, std::unique_ptr<adif_reader>& own,
               part_progress& progress) {
  part.start = k == 0 ? 0 : end_of_record_from(how, k, true);
  part.empty = part.start < 0;
  if (!part.empty) {
    long long next =
        k + 1 < static_cast<size_t>(how.parts) ? end_of_record_from(how, k + 1, false) : -1;
    part.until = next < 0 ? LLONG_MAX : next;
    part.passed = progress.log_ended.load(std::memory_order_relaxed) ||
                  part.start < progress.reached.load(std::memory_order_relaxed);
    if (!part.passed) {
      read_part(part, how, own, progress);
    }
  }
  bool awaited = false;
  {
    std::lock_guard<std::mutex> hold(progress.lock);
    part.read = true;
    awaited = progress.awaited == &part;
  }
  if (awaited) {
    progress.part_read.notify_one();
  }
}

// Whether a part's book holds all that the part gave: none of its tables was full, so that
// it adds to the log's book as the records themselves would have.
bool holds_all(const log_book& part) {
  return part.left_out == 0 && part.station_call_count < MAX_STATION_CALLS &&
         part.mode_count < MAX_MODES && part.unknown_own_value_count < MAX_OWN_VALUES;
}

void add_problems(std::vector<named_problem>& problems, const std::vector<named_problem>& more,
                  int record_base) {
  for (const named_problem& problem : more) {
    if (problems.size() >= MAX_NAMED_PROBLEMS) {
      return;
    }
    problems.push_back(problem);
    problems.back().record_number += record_base;
  }
}

// Adds what a part's book holds to the log's, as if its records had been read into it; the
// part's records are numbered after record_base records of the log.
void add_part(const record_target& target, const log_part& part, int record_base) {
  log_book& book = target.book;
  const log_book& from = *part.book;
  book.records += from.records;
  book.in_finland += from.in_finland;
  book.identified += from.identified;
  book.broken_records += from.broken_records + part.broken_records;
  add_problems(book.broken, from.broken, record_base);
  book.invalid_dates += from.invalid_dates;
  add_problems(book.invalid, from.invalid, record_base);
  book.last_date = std::max(book.last_date, from.last_date);
  for (int number = 0; number < MUNICIPALITY_NUMBERS; number++) {
    book.unknown_numbers[number] += from.unknown_numbers[number];
    book.own_numbers[number] += from.own_numbers[number];
  }
  add_problems(book.unknown, from.unknown, record_base);
  book.unknown_own += from.unknown_own;
  for (int i = 0; i < from.unknown_own_value_count; i++) {
    add_count(book.unknown_own_values, book.unknown_own_value_count, MAX_OWN_VALUES,
              from.unknown_own_values[i], text_of_value);
  }
  for (int i = 0; i < from.station_call_count; i++) {
    add_count(book.station_calls, book.station_call_count, MAX_STATION_CALLS, from.station_calls[i],
              text_of_call);
  }
  book.left_out += from.left_out;
  // The part's texts after the book's, the empty one (at 0) left out.
  auto base = static_cast<uint32_t>(book.texts.size());
  if (book.contacts.size() < MAX_LOG_CONTACTS || book.unplaced.size() < MAX_UNPLACED_CONTACTS) {
    book.texts.append(from.texts, 1);  // when both tables are full, no text is needed
  }
  auto moved = [base](uint32_t at) { return at == 0 ? 0 : at - 1 + base; };
  uint8_t modes[MAX_MODES] = {};
  for (int i = 1; i < from.mode_count; i++) {
    modes[i] = mode_index(book, from.modes[i]);
  }
  for (const log_contact& contact : from.contacts) {
    if (book.contacts.size() >= MAX_LOG_CONTACTS) {
      book.left_out++;
      continue;
    }
    log_contact& added = book.contacts.emplace_back(contact);
    added.call = moved(contact.call);
    added.mode = modes[contact.mode];
  }
  for (const unplaced_contact& contact : from.unplaced) {
    if (book.unplaced.size() >= MAX_UNPLACED_CONTACTS) {
      book.left_out++;
      continue;
    }
    unplaced_contact& added = book.unplaced.emplace_back(contact);
    added.call = moved(contact.call);
    added.qth = moved(contact.qth);
    added.grid = moved(contact.grid);
    added.mode = modes[contact.mode];
  }
  if (!from.other_keys.empty()) {
    book.other_runs.push_back(static_cast<uint32_t>(book.other_keys.size()));
    book.other_keys.insert(book.other_keys.end(), from.other_keys.begin(), from.other_keys.end());
  }
  target.file.records += part.file.records;
  target.file.identified += part.file.identified;
}

// Where the reading of a log stopped short of its end, after records_read records.
void note_failed_read(log_file_summary& file, int records_read) {
  file.read_failed = true;
  file.failed_after = records_read;
}

// Reads all of the log's records into the book.
void read_whole(const record_target& target, const municipality_register& registry,
                adif_reader& reader) {
  log_book& book = target.book;
  size_t first_key = book.other_keys.size();
  read_records(target, registry, book.lookup, reader, LLONG_MAX);
  end_other_run(book, first_key);
  book.broken_records += reader.broken_records;
  if (reader.read_failed) {
    note_failed_read(target.file, reader.record_number);
  }
}

// Makes room in the book for what the whole log gives when a part of it gives so much.
void make_room_as_for(log_book& book, const log_book& part, double scale) {
  auto more = [scale](size_t count) {
    return static_cast<size_t>(static_cast<double>(count) * scale);
  };
  book.contacts.reserve(
      std::min<size_t>(book.contacts.size() + more(part.contacts.size()), MAX_LOG_CONTACTS));
  book.unplaced.reserve(
      std::min<size_t>(book.unplaced.size() + more(part.unplaced.size()), MAX_UNPLACED_CONTACTS));
  book.other_keys.reserve(book.other_keys.size() + more(part.other_keys.size()));
  book.texts.reserve(book.texts.size() + more(part.texts.size()));
}

void add_parts(const record_target& target, const municipality_register& registry,
               adif_reader& reader, std::vector<log_part>& all, part_progress& progress,
               int threads);

// Reads a log whose bytes can be read at any place in `pieces` parts, by `threads` threads
// that take the parts in order, each into a book of its own; this thread adds them to the
// log's book in their order as they are read.
void read_in_parts(const record_target& target, const municipality_register& registry,
                   adif_reader& reader, const log_parts& parts, int pieces, int threads) {
  log_book& book = target.book;
  const log_bytes& bytes = *parts.bytes;
  long long size = reader.file_size;
  adif_read_through(reader, bytes);
  std::vector<log_part> all(static_cast<size_t>(pieces));
  all[0].first_reader = &reader;
  part_reading how{bytes,           size, pieces, registry, book.lookup, target.file_number,
                   book.latest_date};
  // A thread takes the next part only while few of those before it wait to be added: the
  // parts' books are not to hold much of the log at once.
  std::atomic<size_t> next{0};
  part_progress progress;
  const size_t ahead = static_cast<size_t>(threads) * 3 / 2;
  auto stop_for_memory = [&progress] {
    {
      std::lock_guard<std::mutex> hold(progress.lock);
      progress.out_of_memory = true;
    }
    progress.part_read.notify_all();
    progress.part_added.notify_all();
  };
  // An exception must not leave a thread: memory that runs out is told to the adding thread.
  auto take_parts = [&](int, int) {
    try {
      std::unique_ptr<adif_reader> own;
      for (size_t k = next++; k < all.size(); k = next++) {
        {
          std::unique_lock<std::mutex> hold(progress.lock);
          if (k >= progress.added + ahead) {
            progress.readers_waiting++;
            progress.part_added.wait(
                hold, [&] { return k < progress.added + ahead || progress.out_of_memory; });
            progress.readers_waiting--;
          }
          if (progress.out_of_memory) {
            return;
          }
        }
        take_part(all[k], k, how, own, progress);
      }
    } catch (const std::bad_alloc&) {
      stop_for_memory();
    }
  };
  // The register's lookup is worked out by a thread of its own while the readers are made
  // (which takes as long), and is there before they begin.
  register_lookup& lookup = book.lookup;
  waited_thread looking;
  std::atomic<bool> lookup_failed{false};
  auto look_up = [&registry, &lookup, &lookup_failed] {
    try {
      look_up_register(registry, lookup);
    } catch (const std::bad_alloc&) {
      lookup_failed = true;
    }
  };
  if (!lookup.ready && !looking.start(look_up)) {
    look_up();
  }
  // The readers begin after it: where the lookup could not be made, they stop at once.
  auto looked_up = [&] {
    looking.wait();
    lookup.ready = !lookup_failed;
    if (lookup_failed) {
      std::lock_guard<std::mutex> hold(progress.lock);
      progress.out_of_memory = true;
    }
  };
  thread_group readers(threads, take_parts, looked_up);
  if (lookup_failed) {
    throw std::bad_alloc();
  }
  if (readers.size() == 0) {
    read_whole(target, registry, reader);  // no thread could be had
    return;
  }
  try {
    add_parts(target, registry, reader, all, progress, threads);
  } catch (const std::bad_alloc&) {
    stop_for_memory();  // the readers end before the log's book is put back as it was
    throw;
  }
}
// Adds the parts to the log's book in their order as the readers read them, and reads again
// those that did not begin where the records before them ended.
void add_parts(const record_target& target, const municipality_register& registry,
               adif_reader& reader, std::vector<log_part>& all, part_progress& progress,
               int threads) {
  log_book& book = target.book;
  const log_bytes& bytes = *reader.bytes;
  long long size = reader.file_size;
  long long at = 0;
  int numbered = 0;
  bool ended = false;
  for (size_t k = 0; k < all.size(); k++) {
    log_part& part = all[k];
    {
      std::unique_lock<std::mutex> hold(progress.lock);
      progress.awaited = &part;
      progress.part_read.wait(hold, [&] { return part.read || progress.out_of_memory; });
      progress.awaited = nullptr;
      if (progress.out_of_memory) {
        throw std::bad_alloc();
      }
    }
    if (ended || part.empty) {
      // The log ended in a value that held this part, or the part was empty: it holds no
      // records.
    } else if (!part.passed && part.start == at && !part.gave_up && holds_all(*part.book)) {
      if (k == 0) {
        make_room_as_for(
            book, *part.book,
            static_cast<double>(size) / static_cast<double>(std::max(part.end, 1LL)) * 1.1);
      }
      add_part(target, part, numbered);
      at = part.end;
      numbered += part.records_numbered;
      ended = part.ended;
      if (part.read_failed) {
        note_failed_read(target.file, numbered);
      }
    } else {
      std::unique_ptr<adif_reader> own;
      if (k == 0) {
        adif_restart(reader);
      } else {
        own = part_reader(bytes, size, at);
        own->record_number = numbered;
      }
      adif_reader& again = k == 0 ? reader : *own;
      size_t first_key = book.other_keys.size();
      ended = read_records(target, registry, book.lookup, again, part.until);
      end_other_run(book, first_key);
      book.broken_records += again.broken_records;
      at = adif_position(again);
      numbered = again.record_number;
      if (again.read_failed) {
        note_failed_read(target.file, numbered);
      }
    }
    progress.reached.store(at, std::memory_order_relaxed);
    progress.log_ended.store(ended, std::memory_order_relaxed);
    bool readers_wait = false;
    {
      std::lock_guard<std::mutex> hold(progress.lock);
      if (part.book != nullptr && progress.spare_books.size() < static_cast<size_t>(threads)) {
        progress.spare_books.push_back(std::move(part.book));
      }
      progress.added = k + 1;
      readers_wait = progress.readers_waiting > 0;
    }
    part.book.reset();  // one that no reader will need
    if (readers_wait) {
      progress.part_added.notify_all();
    }
  }
}

}  // namespace

log_parts log_parts_for(const log_bytes* bytes, int processors) {
  constexpr int MOST_THREADS = 10;
  constexpr long long LEAST_PART = 1 << 17;
  // Below this a log is read faster by one thread than the threads can be made and told.
  constexpr long long LEAST_LOG = 4LL << 20;
  return {bytes, std::clamp(processors, 1, MOST_THREADS), LEAST_PART, LEAST_LOG};
}

namespace {

// The tables of a book that grow with its logs.
struct growing_tables {
  std::vector<named_problem> broken;
  std::vector<named_problem> invalid;
  std::vector<named_problem> unknown;
  std::vector<log_contact> contacts;
  std::vector<unplaced_contact> unplaced;
  std::string texts;
  std::vector<uint64_t> other_keys;
  std::vector<uint32_t> other_runs;

  void swap_with(log_book& book) {
    broken.swap(book.broken);
    invalid.swap(book.invalid);
    unknown.swap(book.unknown);
    contacts.swap(book.contacts);
    unplaced.swap(book.unplaced);
    texts.swap(book.texts);
    other_keys.swap(book.other_keys);
    other_runs.swap(book.other_runs);
  }
};

// Cuts a table back to the size it had, without taking memory: a table that was empty gives
// all of its memory back.
template <typename table>
void cut_back(table& grown, size_t size) {
  if (size == 0) {
    table().swap(grown);
  } else {
    grown.erase(grown.begin() + static_cast<std::ptrdiff_t>(size), grown.end());
  }
}

// The book as it was before a log, to put back when memory runs out while the log is read:
// the sizes of its growing tables, and a copy of the rest.
class book_before_log {
 public:
  explicit book_before_log(log_book& book) : book_(book) {
    growing_tables aside;
    aside.swap_with(book);
    try {
      saved_ = std::make_unique<log_book>(book);
    } catch (const std::bad_alloc&) {
      aside.swap_with(book);
      throw;
    }
    aside.swap_with(book);
    sizes_ = {book.broken.size(),     book.invalid.size(),   book.unknown.size(),
              book.contacts.size(),   book.unplaced.size(),  book.texts.size(),
              book.other_keys.size(), book.other_runs.size()};
  }

  // Puts the book back as it was; takes no memory.
  void put_back() {
    growing_tables grown;
    grown.swap_with(book_);
    cut_back(grown.broken, sizes_.broken);
    cut_back(grown.invalid, sizes_.invalid);
    cut_back(grown.unknown, sizes_.unknown);
    cut_back(grown.contacts, sizes_.contacts);
    cut_back(grown.unplaced, sizes_.unplaced);
    cut_back(grown.texts, sizes_.texts);
    cut_back(grown.other_keys, sizes_.other_keys);
    cut_back(grown.other_runs, sizes_.other_runs);
    book_ = std::move(*saved_);
    grown.swap_with(book_);
  }

 private:
  log_book& book_;
  std::unique_ptr<log_book> saved_;
  struct {
    size_t broken, invalid, unknown, contacts, unplaced, texts, other_keys, other_runs;
  } sizes_{};
};

int read_log_into(log_book& book, const municipality_register& registry, FILE* in, const char* name,
                  const log_parts& parts) {
  adif_reader reader;
  adif_start(reader, in);
  if (reader.is_adx) {
    return LOG_IS_ADX;
  }
  log_file_summary unused{};
  int file_number = book.file_count < MAX_LOG_FILES ? book.file_count : MAX_LOG_FILES - 1;
  log_file_summary& file = book.file_count < MAX_LOG_FILES ? book.files[book.file_count++] : unused;
  file = log_file_summary{};
  copy_bounded(file.name, sizeof file.name, name);
  record_target target{book, file, file_number};
  // A few parts to a thread, so that a thread that gets less of a CPU reads fewer of them.
  constexpr long long PARTS_A_THREAD = 32;
  long long least = std::max(parts.least_part, 1LL);
  long long pieces = reader.file_size > 0 ? std::min<long long>(parts.threads * PARTS_A_THREAD,
                                                                reader.file_size / least)
                                          : 1;
  bool in_parts = parts.bytes != nullptr && parts.threads > 1 && pieces > 1 &&
                  reader.file_size >= parts.least_log;
  if (!book.lookup.ready && !in_parts) {
    look_up_register(registry, book.lookup);
    book.lookup.ready = true;
  }
  if (in_parts) {
    read_in_parts(target, registry, reader, parts, static_cast<int>(pieces),
                  static_cast<int>(std::min<long long>(parts.threads, pieces)));
  } else {
    // Through the bytes where it can be, as the parts are: a read that fails is told alike.
    if (parts.bytes != nullptr && reader.file_size > 0) {
      adif_read_through(reader, *parts.bytes);
    }
    read_whole(target, registry, reader);
  }
  return file.records;
}

}  // namespace

int read_log(log_book& book, const municipality_register& registry, FILE* in, const char* name,
             const log_parts& parts) {
  std::unique_ptr<book_before_log> before;
  try {
    before = std::make_unique<book_before_log>(book);
    return read_log_into(book, registry, in, name, parts);
  } catch (const std::bad_alloc&) {
    if (before != nullptr) {
      before->put_back();
    }
    return LOG_OUT_OF_MEMORY;
  }
}

namespace {

// The other records held twice, how many of those are in Finland, and how many have no time.
struct other_copies {
  int all;
  int in_finland;
  int timeless;
};

// The top bits of the other records' keys that make buckets of a few keys of all runs each.
int other_bucket_bits(const log_book& book) {
  size_t each = std::max<size_t>(4, book.other_runs.size());
  int bits = 1;
  while (bits < 24 && (size_t{1} << bits) * each < book.other_keys.size()) {
    bits++;
  }
  return bits;
}

// Finds the other records held twice among those whose keys' top bits are from first to
// before last. The keys are in runs, each in order, and are spread evenly: taken bucket by
// bucket of their top bits, a bucket's keys of all runs are few, and each run is read
// straight through.
other_copies find_other_copies(const log_book& book, int bits, uint64_t first, uint64_t last) {
  const std::vector<uint64_t>& keys = book.other_keys;
  const std::vector<uint32_t>& runs = book.other_runs;
  int shift = 64 - bits;
  std::vector<size_t> next(runs.size());
  std::vector<size_t> ends(runs.size());
  for (size_t run = 0; run < runs.size(); run++) {
    ends[run] = run + 1 < runs.size() ? runs[run + 1] : keys.size();
    const uint64_t* begin = keys.data() + runs[run];
    next[run] =
        runs[run] + static_cast<size_t>(
                        std::lower_bound(begin, keys.data() + ends[run], first << shift) - begin);
  }
  other_copies copies{0, 0, 0};
  std::vector<uint64_t> bucket;
  for (uint64_t top = first; top < last; top++) {
    bucket.clear();
    for (size_t run = 0; run < runs.size(); run++) {
      while (next[run] < ends[run] && keys[next[run]] >> shift == top) {
        bucket.push_back(keys[next[run]++]);
      }
    }
    std::sort(bucket.begin(), bucket.end());
    // The keys of one contact, of one log after another where it has no time: the log that
    // holds the most of them holds them all.
    for (size_t i = 0; i < bucket.size();) {
      uint64_t contact = bucket[i] & ~OTHER_FILE_BITS;
      size_t most = 0;
      size_t end = i;
      while (end < bucket.size() && (bucket[end] & ~OTHER_FILE_BITS) == contact) {
        size_t of_log = end;
        while (of_log < bucket.size() && bucket[of_log] == bucket[end]) {
          of_log++;
        }
        most = std::max(most, of_log - end);
        end = of_log;
      }
      bool timeless = (contact & OTHER_TIMELESS) != 0;
      int held_twice = static_cast<int>(timeless ? end - i - most : end - i - 1);
      copies.all += held_twice;
      copies.in_finland += (contact & OTHER_IN_FINLAND) != 0 ? held_twice : 0;
      copies.timeless += timeless ? held_twice : 0;
      i = end;
    }
  }
  return copies;
}

// An entry of the contacts in the order of their keys' hashes: the texts of the calls are
// read once each, not again at every comparison of a sort.
struct keyed_entry {
  uint64_t key;
  int32_t index;
};

bool keyed_before(const keyed_entry& a, const keyed_entry& b) {
  return a.key != b.key ? a.key < b.key : a.index < b.index;
}

// What the finishing takes from the book's counts.
struct finish_counts {
  int duplicates;
  int timeless_duplicates;  // of them, copies without a time of another log's
  int confirmations;        // records that confirm a contact of another log
  int dropped;              // contacts counted no longer: copies and confirmations
  int dropped_identified;
};

// What orders the contacts without municipality (call, date, band, time, mode, then as they
// were read), worked out once for each: the first eight bytes of the call as a number, and the
// rest of the key in another, above the contact's place among them.
struct unplaced_order {
  uint64_t call_start;
  uint64_t rest;
};

constexpr int PLACE_BITS = 20;
static_assert(MAX_UNPLACED_CONTACTS <= (1 << PLACE_BITS));
// The bits of rest below the date and the band.
constexpr int BELOW_DATE_AND_BAND = 39;

// A YYYYMMDD date as a number of 17 bits in the same order, 0 for none: 372 to a year from
// 1930 on, which lasts to the year 2281.
uint64_t date_order(int32_t date) {
  if (date <= 0) {
    return 0;
  }
  auto year = static_cast<uint64_t>(date / 10000 - 1930);
  auto month = static_cast<uint64_t>(date / 100 % 100 - 1);
  return year * 372 + month * 31 + static_cast<uint64_t>(date % 100);
}

uint64_t date_and_band_order(int32_t date, int band) {
  return date_order(date) << 47 | static_cast<uint64_t>(static_cast<uint8_t>(band + 128))
                                      << BELOW_DATE_AND_BAND;
}

// The first eight bytes of a call as a number in the order of the calls.
uint64_t call_start(const char* call) {
  uint64_t start = 0;
  for (int i = 0; i < 8 && call[i] != 0; i++) {
    start |= static_cast<uint64_t>(static_cast<unsigned char>(call[i])) << (8 * (7 - i));
  }
  return start;
}

// The rest of the order of a contact of date, band, time and mode, below the place.
uint64_t rest_of(int32_t date, int band, int16_t time, uint8_t mode) {
  return date_and_band_order(date, band) | static_cast<uint64_t>(time + 1) << 28 |
         static_cast<uint64_t>(mode) << PLACE_BITS;
}

unplaced_order order_of(const log_book& book, const unplaced_contact& contact, uint32_t place) {
  return {call_start(text_of(book, contact.call)),
          rest_of(contact.date, contact.band, contact.time, contact.mode) | place};
}

uint32_t place_of(const unplaced_order& order) {
  return static_cast<uint32_t>(order.rest & ((uint64_t{1} << PLACE_BITS) - 1));
}

const char* call_of(const log_book& book, const unplaced_order& order) {
  return text_of(book, book.unplaced[place_of(order)].call);
}

// Orders two contacts without municipality by their calls and then by the rest from the
// bits at `lowest` up. The calls' texts (call_a(), call_b()) are read only where their first
// eight bytes are alike and there are more: for most comparisons, never.
template <typename text_a, typename text_b>
int compare_orders(const unplaced_order& a, const unplaced_order& b, text_a call_a, text_b call_b,
                   int lowest) {
  if (a.call_start != b.call_start) {
    return a.call_start < b.call_start ? -1 : 1;
  }
  if ((a.call_start & 0xFF) != 0) {
    int by_call = strcmp(call_a() + 8, call_b() + 8);
    if (by_call != 0) {
      return by_call;
    }
  }
  uint64_t rest_a = a.rest >> lowest;
  uint64_t rest_b = b.rest >> lowest;
  return rest_a == rest_b ? 0 : rest_a < rest_b ? -1 : 1;
}

// The calls split into pieces by their first eight bytes, the calls of each piece after those
// of the pieces before it: all contacts of a call are in one piece, and what makes one contact
// a copy, a match or a confirmation of another is in it.
struct call_pieces {
  std::vector<uint64_t> splitters;  // the first call start of each piece after the first

  int count() const { return static_cast<int>(splitters.size()) + 1; }
  uint8_t piece_of(const char* call) const {
    uint64_t start = call_start(call);
    uint8_t piece = 0;
    for (uint64_t splitter : splitters) {
      piece += start >= splitter ? 1 : 0;
    }
    return piece;
  }
};

constexpr int MOST_FINISH_THREADS = 8;
constexpr int MOST_FINISH_PIECES = 2 * MOST_FINISH_THREADS;

// Splits the calls of the book's contacts into pieces of about as many contacts, by a sample.
call_pieces split_calls(const log_book& book, int pieces) {
  constexpr size_t SAMPLES_A_PIECE = 32;
  size_t contacts = book.contacts.size();
  size_t all = contacts + book.unplaced.size();
  size_t samples = SAMPLES_A_PIECE * static_cast<size_t>(pieces);
  call_pieces split;
  if (pieces <= 1 || all < samples) {
    return split;
  }
  std::vector<uint64_t> sample;
  for (size_t i = 0; i < samples; i++) {
    size_t at = i * all / samples;
    uint32_t call = at < contacts ? book.contacts[at].call : book.unplaced[at - contacts].call;
    sample.push_back(call_start(text_of(book, call)));
  }
  std::sort(sample.begin(), sample.end());
  for (int k = 1; k < pieces; k++) {
    split.splitters.push_back(sample[SAMPLES_A_PIECE * static_cast<size_t>(k)]);
  }
  return split;
}

void drop_unplaced(unplaced_contact& contact, uint16_t why, finish_counts& counts) {
  contact.flags |= why;
  counts.dropped++;
}

void drop_contact_copy(log_contact& copy, finish_counts& counts) {
  copy.flags |= CONTACT_DUPLICATE;
  counts.duplicates++;
  counts.dropped++;
  counts.dropped_identified++;
}

// Each contact with a municipality held twice counts once: the first of them, confirmed when
// any of them is.
void count_contact_copies(log_book& book, const std::vector<int32_t>& contacts,
                          finish_counts& counts) {
  std::vector<keyed_entry> order;
  order.reserve(contacts.size());
  for (int32_t i : contacts) {
    const log_contact& contact = book.contacts[i];
    uint64_t key = 0;
    if ((contact.flags & CONTACT_DUPLICATE) == 0 &&
        contact_key(text_of(book, contact.call), contact.date, contact.time, contact.band,
                    mode_of(book, contact.mode), key)) {
      order.push_back({key, i});
    }
  }
  std::sort(order.begin(), order.end(), keyed_before);
  for (size_t run = 0; run < order.size();) {
    size_t run_end = run + 1;
    while (run_end < order.size() && order[run_end].key == order[run].key) {
      run_end++;
    }
    // Each contact of the run that is no copy is the first of its own copies: another
    // contact's key may have the same hash.
    for (size_t i = run; i < run_end; i++) {
      log_contact& first = book.contacts[order[i].index];
      if ((first.flags & CONTACT_DUPLICATE) != 0) {
        continue;
      }
      for (size_t next = i + 1; next < run_end; next++) {
        log_contact& copy = book.contacts[order[next].index];
        if ((copy.flags & CONTACT_DUPLICATE) != 0 || !same_contact(book, copy, first)) {
          continue;
        }
        first.flags |= copy.flags & PASSED_ON_FLAGS;
        drop_contact_copy(copy, counts);
      }
    }
    run = run_end;
  }
}

// The contacts without municipality of one piece in their order, and the contacts of the piece
// with a municipality as they were read.
struct finish_piece {
  log_book& book;
  std::vector<unplaced_order> unplaced;
  std::vector<int32_t> contacts;
  finish_counts counts;

  unplaced_contact& at(size_t i) { return book.unplaced[place_of(unplaced[i])]; }
};

// A contact without municipality held twice counts once: the first of them, confirmed when
// any of them is. Each copy is counted as the latest one before it that still counts, and a
// later log's confirmed copy (a LoTW report's) as its own log's only: of another log's it is a
// confirmation, counted as such.
void count_unplaced_copies(finish_piece& piece) {
  constexpr size_t NONE = SIZE_MAX;
  size_t count = piece.unplaced.size();
  for (size_t first = 0; first < count;) {
    size_t end = first + 1;
    while (end < count && same_contact(piece.book, piece.at(first), piece.at(end))) {
      end++;
    }
    size_t latest = NONE;
    size_t latest_of_log[MAX_LOG_FILES];
    if (end - first > 1) {
      std::fill(std::begin(latest_of_log), std::end(latest_of_log), NONE);
    }
    for (size_t i = first; i < end && end - first > 1; i++) {
      unplaced_contact& copy = piece.at(i);
      if ((copy.flags & CONTACT_DUPLICATE) != 0 || copy.file >= MAX_LOG_FILES) {
        continue;
      }
      size_t earlier = (copy.flags & CONTACT_CONFIRMED) != 0 ? latest_of_log[copy.file] : latest;
      if (earlier != NONE) {
        piece.at(earlier).flags |= copy.flags & PASSED_ON_FLAGS;
        drop_unplaced(copy, CONTACT_DUPLICATE, piece.counts);
        piece.counts.duplicates++;
      } else {
        latest = i;
        latest_of_log[copy.file] = i;
      }
    }
    first = end;
  }
}

// A contact of one piece with a date and no time, with a municipality or without.
struct timeless_entry {
  uint64_t call_start;
  uint32_t call;  // in the book's texts
  int32_t date;
  int8_t band;
  uint8_t mode;
  uint8_t file;
  bool placed;  // with a municipality: its index among the contacts, else among the unplaced
  uint32_t index;
};

bool timeless_before(const log_book& book, const timeless_entry& a, const timeless_entry& b) {
  if (a.call_start != b.call_start) {
    return a.call_start < b.call_start;
  }
  int by_call = a.call == b.call ? 0 : strcmp(text_of(book, a.call), text_of(book, b.call));
  if (by_call != 0) {
    return by_call < 0;
  }
  if (a.date != b.date || a.band != b.band || a.mode != b.mode) {
    return a.date != b.date   ? a.date < b.date
           : a.band != b.band ? a.band < b.band
                              : a.mode < b.mode;
  }
  if (a.file != b.file) {
    return a.file < b.file;
  }
  return a.placed != b.placed ? a.placed : a.index < b.index;
}

bool same_timeless_contact(const log_book& book, const timeless_entry& a, const timeless_entry& b) {
  return a.date == b.date && a.band == b.band && a.mode == b.mode &&
         strcmp(text_of(book, a.call), text_of(book, b.call)) == 0;
}

// Without a time, two records of one log of the same call, date, band and mode may be two
// contacts, and those of two logs (two exports of one logger) are one contact held twice: the
// n-th of a log is a copy of the n-th of the logs before it, where those hold so many. A copy
// with a municipality takes the place of one without; a copy without one that confirms is left
// to confirm, as another log's confirmation is.
void count_timeless_copies(finish_piece& piece) {
  log_book& book = piece.book;
  std::vector<timeless_entry> entries;
  for (int32_t i : piece.contacts) {
    const log_contact& c = book.contacts[i];
    if (c.date > 0 && c.time == NO_TIME && (c.flags & CONTACT_DUPLICATE) == 0) {
      entries.push_back({call_start(text_of(book, c.call)), c.call, c.date, c.band, c.mode, c.file,
                         true, static_cast<uint32_t>(i)});
    }
  }
  for (const unplaced_order& order : piece.unplaced) {
    const unplaced_contact& c = book.unplaced[place_of(order)];
    if (c.date > 0 && c.time == NO_TIME && (c.flags & CONTACT_DUPLICATE) == 0) {
      entries.push_back(
          {order.call_start, c.call, c.date, c.band, c.mode, c.file, false, place_of(order)});
    }
  }
  std::sort(entries.begin(), entries.end(),
            [&book](const timeless_entry& a, const timeless_entry& b) {
              return timeless_before(book, a, b);
            });
  auto flags_of = [&book](const timeless_entry& e) -> uint16_t& {
    return e.placed ? book.contacts[e.index].flags : book.unplaced[e.index].flags;
  };
  auto drop = [&](const timeless_entry& copy, const timeless_entry& counted) {
    flags_of(counted) |= flags_of(copy) & PASSED_ON_FLAGS;
    if (copy.placed) {
      drop_contact_copy(book.contacts[copy.index], piece.counts);
    } else {
      // A copy of a contact with a municipality is matched by it too, as one with a time is.
      uint16_t why = counted.placed ? CONTACT_DUPLICATE | CONTACT_MATCHED : CONTACT_DUPLICATE;
      drop_unplaced(book.unplaced[copy.index], why, piece.counts);
      piece.counts.duplicates++;
    }
    piece.counts.timeless_duplicates++;
  };
  std::vector<size_t> counted;  // of the contact: the entries that count, in their order
  for (size_t first = 0; first < entries.size();) {
    size_t end = first + 1;
    while (end < entries.size() && same_timeless_contact(book, entries[first], entries[end])) {
      end++;
    }
    counted.clear();
    size_t of_log = 0;
    for (size_t i = first; i < end; i++) {
      const timeless_entry& entry = entries[i];
      of_log = i > first && entries[i - 1].file == entry.file ? of_log + 1 : 0;
      if (of_log >= counted.size()) {
        counted.push_back(i);
      } else if (!entry.placed && (flags_of(entry) & CONTACT_CONFIRMED) != 0) {
        // another log's confirmation, which the matching takes
      } else if (entry.placed && !entries[counted[of_log]].placed) {
        drop(entries[counted[of_log]], entry);
        counted[of_log] = i;
      } else {
        drop(entry, entries[counted[of_log]]);
      }
    }
    first = end;
  }
}

constexpr uint16_t COUNTED_FOR = CONTACT_DUPLICATE | CONTACT_CONFIRMS_OTHER_LOG;

bool counted_for(const unplaced_contact& contact) {
  return (contact.flags & COUNTED_FOR) != 0;
}

// The end of the run of contacts without municipality of one call, date and band from first.
size_t end_of_group(finish_piece& piece, size_t first) {
  const unplaced_contact& leader = piece.at(first);
  size_t last = first + 1;
  while (last < piece.unplaced.size() &&
         compare_key(piece.book, leader.call, leader.date, leader.band, piece.at(last).call,
                     piece.at(last).date, piece.at(last).band) == 0) {
    last++;
  }
  return last;
}

// Where the next entry of log `file` from `at` on in [at, last) is that `wanted` takes, or
// last; each of the logs' places only moves on, so that a run of one call, date and band is
// gone through once for each log at the most.
template <typename wanted_type>
size_t next_of_log(finish_piece& piece, size_t& at, size_t last, int file, wanted_type wanted) {
  while (at < last && (piece.at(at).file != file || !wanted(piece.at(at)))) {
    at++;
  }
  return at;
}

// The contacts with a municipality of one run of contacts without it (one call, date and
// band), in the order they were read.
void match_group(finish_piece& piece, size_t first, size_t last,
                 const std::vector<int32_t>& contacts) {
  log_book& book = piece.book;
  // What the run's confirmed entries give a contact: another log's record without
  // municipality that confirms is a LoTW report's.
  uint32_t confirming_logs = 0;
  uint16_t confirmation_of_log[MAX_LOG_FILES] = {};
  for (size_t i = first; i < last; i++) {
    const unplaced_contact& entry = piece.at(i);
    if ((entry.flags & CONTACT_CONFIRMED) != 0 && entry.file < MAX_LOG_FILES) {
      confirming_logs |= 1U << entry.file;
      confirmation_of_log[entry.file] |= entry.flags & PASSED_ON_FLAGS;
    }
  }
  for (size_t i = first; i < last; i++) {
    if (!counted_for(piece.at(i))) {
      piece.at(i).flags |= CONTACT_MATCHED;
    }
  }
  size_t confirmed_at[MAX_LOG_FILES];
  std::fill(std::begin(confirmed_at), std::end(confirmed_at), first);
  for (int32_t index : contacts) {
    log_contact& contact = book.contacts[index];
    uint32_t own_log = contact.file < MAX_LOG_FILES ? 1U << contact.file : 0;
    if ((confirming_logs & ~own_log) != 0) {
      contact.flags |= CONTACT_CONFIRMED | CONTACT_LOTW;
    }
    if ((confirming_logs & own_log) != 0) {
      contact.flags |= confirmation_of_log[contact.file];
    }
    // Another log's confirmed entries are its confirmations; of the rest, those of the
    // contact's time and mode are its copies.
    for (int file = 0; file < MAX_LOG_FILES; file++) {
      if (file == contact.file || (confirming_logs & (1U << file)) == 0) {
        continue;
      }
      auto confirming = [](const unplaced_contact& entry) {
        return (entry.flags & CONTACT_CONFIRMED) != 0 && !counted_for(entry);
      };
      for (size_t& at = confirmed_at[file]; next_of_log(piece, at, last, file, confirming) < last;
           at++) {
        drop_unplaced(piece.at(at), CONTACT_CONFIRMS_OTHER_LOG, piece.counts);
        piece.counts.confirmations++;
      }
    }
    if (contact.date <= 0 || contact.time == NO_TIME) {
      continue;
    }
    // The run is in order of time and mode: those of the contact's are together.
    uint64_t wanted = rest_of(contact.date, contact.band, contact.time, contact.mode) >> PLACE_BITS;
    auto time_and_mode = [](const unplaced_order& entry) { return entry.rest >> PLACE_BITS; };
    auto begin = piece.unplaced.begin() + static_cast<std::ptrdiff_t>(first);
    auto end = piece.unplaced.begin() + static_cast<std::ptrdiff_t>(last);
    auto from = std::partition_point(
        begin, end, [&](const unplaced_order& entry) { return time_and_mode(entry) < wanted; });
    auto to = std::partition_point(
        from, end, [&](const unplaced_order& entry) { return time_and_mode(entry) == wanted; });
    for (auto at = from; at != to; at++) {
      unplaced_contact& copy = book.unplaced[place_of(*at)];
      if (!counted_for(copy) && same_contact(book, copy, contact)) {
        drop_unplaced(copy, CONTACT_DUPLICATE, piece.counts);
        piece.counts.duplicates++;
      }
    }
  }
}

// A contact without municipality that a contact with one covers (the same call, date and
// band) is matched; one of the same time and mode is that contact's copy. One that confirms
// confirms the contact too. Each run of one call, date and band is taken once, with its
// contacts with a municipality in the order they were read.
void match_unplaced(finish_piece& piece) {
  log_book& book = piece.book;
  std::vector<unplaced_order>& order = piece.unplaced;
  struct group_contact {
    uint32_t group;  // where its run begins
    int32_t index;
  };
  std::vector<group_contact> matched;
  for (int32_t index : piece.contacts) {
    const log_contact& contact = book.contacts[index];
    if (contact.call == 0 || contact.date == 0 || (contact.flags & CONTACT_DUPLICATE) != 0) {
      continue;
    }
    const char* call = text_of(book, contact.call);
    unplaced_order wanted{call_start(call), date_and_band_order(contact.date, contact.band)};
    auto found = std::partition_point(order.begin(), order.end(), [&](const unplaced_order& e) {
      return compare_orders(
                 e, wanted, [&] { return call_of(book, e); }, [call] { return call; },
                 BELOW_DATE_AND_BAND) < 0;
    });
    if (found != order.end()) {
      const unplaced_contact& match = book.unplaced[place_of(*found)];
      if (compare_key(book, match.call, match.date, match.band, contact.call, contact.date,
                      contact.band) == 0) {
        matched.push_back({static_cast<uint32_t>(found - order.begin()), index});
      }
    }
  }
  std::sort(matched.begin(), matched.end(), [](const group_contact& a, const group_contact& b) {
    return a.group != b.group ? a.group < b.group : a.index < b.index;
  });
  std::vector<int32_t> contacts;
  for (size_t i = 0; i < matched.size();) {
    size_t first = matched[i].group;
    contacts.clear();
    for (; i < matched.size() && matched[i].group == first; i++) {
      contacts.push_back(matched[i].index);
    }
    match_group(piece, first, end_of_group(piece, first), contacts);
  }
}

// A later log's confirmed record of a contact that an earlier log holds without municipality
// too (a LoTW report's of a contact whose municipality is still to be given) is that contact's
// confirmation, not a contact of its own: of the earliest one of an earlier log that still
// counts.
void confirm_unplaced_across_logs(finish_piece& piece) {
  size_t count = piece.unplaced.size();
  for (size_t first = 0; first < count;) {
    size_t last = end_of_group(piece, first);
    size_t counting_at[MAX_LOG_FILES];
    bool looked = false;
    for (size_t i = first; i < last && piece.at(first).date > 0; i++) {
      unplaced_contact& confirmation = piece.at(i);
      if ((confirmation.flags & CONTACT_CONFIRMED) == 0 ||
          (confirmation.flags & (COUNTED_FOR | CONTACT_MATCHED)) != 0) {
        continue;
      }
      if (!looked) {
        std::fill(std::begin(counting_at), std::end(counting_at), first);
        looked = true;
      }
      size_t earliest = last;
      for (int file = 0; file < confirmation.file && file < MAX_LOG_FILES; file++) {
        auto counts = [](const unplaced_contact& entry) { return !counted_for(entry); };
        earliest = std::min(earliest, next_of_log(piece, counting_at[file], last, file, counts));
      }
      if (earliest < last) {
        piece.at(earliest).flags |= confirmation.flags & PASSED_ON_FLAGS;
        drop_unplaced(confirmation, CONTACT_CONFIRMS_OTHER_LOG, piece.counts);
        piece.counts.confirmations++;
      }
    }
    first = last;
  }
}

// The piece of the calls of each contact with and without municipality.
struct piece_places {
  std::vector<uint8_t> contact_piece;
  std::vector<uint8_t> unplaced_piece;
};

// Finishes the contacts of one piece of the calls; its contacts without municipality are
// gathered in their order.
finish_counts finish_calls(log_book& book, const piece_places& where, uint8_t piece,
                           std::vector<unplaced_contact>& gathered) {
  finish_piece calls{book, {}, {}, {}};
  for (size_t i = 0; i < book.unplaced.size(); i++) {
    if (where.unplaced_piece[i] == piece) {
      calls.unplaced.push_back(order_of(book, book.unplaced[i], static_cast<uint32_t>(i)));
    }
  }
  std::sort(calls.unplaced.begin(), calls.unplaced.end(),
            [&book](const unplaced_order& a, const unplaced_order& b) {
              return compare_orders(
                         a, b, [&] { return call_of(book, a); }, [&] { return call_of(book, b); },
                         0) < 0;
            });
  for (size_t i = 0; i < book.contacts.size(); i++) {
    if (where.contact_piece[i] == piece) {
      calls.contacts.push_back(static_cast<int32_t>(i));
    }
  }
  count_timeless_copies(calls);
  count_contact_copies(book, calls.contacts, calls.counts);
  count_unplaced_copies(calls);
  match_unplaced(calls);
  confirm_unplaced_across_logs(calls);
  // Their places alone kept, so that the gathered contacts need not share the memory with
  // the orders too.
  std::vector<uint32_t> places(calls.unplaced.size());
  for (size_t i = 0; i < places.size(); i++) {
    places[i] = place_of(calls.unplaced[i]);
  }
  calls.unplaced = std::vector<unplaced_order>();
  gathered.reserve(places.size());
  for (uint32_t place : places) {
    gathered.push_back(book.unplaced[place]);
  }
  return calls.counts;
}

// A share of count of size things: the k-th's first and end.
std::pair<size_t, size_t> share_of(size_t size, int k, int count) {
  auto part = [&](int i) { return size * static_cast<size_t>(i) / static_cast<size_t>(count); };
  return {part(k), part(k + 1)};
}

}  // namespace

int finish_threads_worth(const log_book& book, int processors) {
  constexpr size_t LEAST_FOR_A_THREAD = 8192;
  size_t work = book.other_keys.size() + book.contacts.size() + book.unplaced.size();
  return static_cast<int>(std::clamp<size_t>(work / LEAST_FOR_A_THREAD, 1,
                                             static_cast<size_t>(std::max(processors, 1))));
}

namespace {

void finish_book(log_book& book, int threads) {
  // First the other records' copies, each thread in buckets of its own; then each thread
  // finishes pieces of the calls: their contacts' copies, the contacts without municipality
  // in order, matched and confirmed. The contacts are found in their pieces side by side first.
  int crew_wanted = std::clamp(threads, 1, MOST_FINISH_THREADS);
  // Twice as many pieces as threads, taken in turn: a piece of the calls may hold more of
  // the contacts than the sample told, and a thread may get less of a CPU.
  call_pieces split = split_calls(book, crew_wanted > 1 ? 2 * crew_wanted : 1);
  int pieces = split.count();
  std::atomic<int> next_piece{0};
  int bits = other_bucket_bits(book);
  uint64_t other_buckets = uint64_t{1} << bits;
  other_copies found[MOST_FINISH_THREADS] = {};
  finish_counts counts[MOST_FINISH_PIECES] = {};
  piece_places where{std::vector<uint8_t>(book.contacts.size()),
                     std::vector<uint8_t>(book.unplaced.size())};
  std::vector<unplaced_contact> gathered[MOST_FINISH_PIECES];
  size_t gathered_count[MOST_FINISH_PIECES] = {};
  // An exception must not leave a thread, nor keep the others waiting at a step: memory that
  // runs out is told after the steps.
  std::atomic<bool> out_of_memory{false};
  work_together(crew_wanted, [&](int k, int crew, step_barrier& all_done) {
    try {
      found[k] =
          find_other_copies(book, bits, other_buckets * k / crew, other_buckets * (k + 1) / crew);
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    }
    auto [first_contact, contacts_end] = share_of(book.contacts.size(), k, crew);
    for (size_t i = first_contact; i < contacts_end; i++) {
      where.contact_piece[i] = split.piece_of(text_of(book, book.contacts[i].call));
    }
    auto [first_unplaced, unplaced_end] = share_of(book.unplaced.size(), k, crew);
    for (size_t i = first_unplaced; i < unplaced_end; i++) {
      where.unplaced_piece[i] = split.piece_of(text_of(book, book.unplaced[i].call));
    }
    all_done.wait_for(crew);
    if (k == 0) {
      // Their memory is free for the rest.
      book.other_keys = std::vector<uint64_t>();
      book.other_runs = std::vector<uint32_t>();
    }
    try {
      for (int piece = next_piece++; piece < pieces && !out_of_memory; piece = next_piece++) {
        counts[piece] = finish_calls(book, where, static_cast<uint8_t>(piece), gathered[piece]);
        gathered_count[piece] = gathered[piece].size();
      }
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    }
    // The contacts without municipality back in their table, in order, once all are gathered.
    all_done.wait_for(crew);
    if (out_of_memory) {
      return;
    }
    size_t first = 0;
    for (int piece = 0; piece < pieces; piece++) {
      if (piece % crew == k) {
        std::copy(gathered[piece].begin(), gathered[piece].end(),
                  book.unplaced.begin() + static_cast<std::ptrdiff_t>(first));
        gathered[piece] = std::vector<unplaced_contact>();
      }
      first += gathered_count[piece];
    }
  });
  if (out_of_memory) {
    throw std::bad_alloc();
  }
  for (const other_copies& copies : found) {
    book.duplicates += copies.all;
    book.timeless_duplicates += copies.timeless;
    book.records -= copies.all;
    book.in_finland -= copies.in_finland;
  }
  for (const finish_counts& piece : counts) {
    book.duplicates += piece.duplicates;
    book.timeless_duplicates += piece.timeless_duplicates;
    book.confirmations_from_logs += piece.confirmations;
    book.records -= piece.dropped;
    book.in_finland -= piece.dropped;
    book.identified -= piece.dropped_identified;
  }
}

}  // namespace

bool finish_log_book(log_book& book, int threads) {
  try {
    finish_book(book, threads);
    return true;
  } catch (const std::bad_alloc&) {
    // Half finished, the book tells nothing true: its logs are let go, and their memory.
    int32_t latest = book.latest_date;
    int station_slot = book.station_slot;
    int station_group = book.station_group;
    growing_tables().swap_with(book);
    clear_log_book(book, 0);
    book.latest_date = latest;
    book.station_slot = station_slot;
    book.station_group = station_group;
    return false;
  }
}

int32_t adif_date_value(const char* text, int32_t latest) {
  return date_value(text, latest);
}

int16_t adif_time_value(const char* text) {
  return time_value(text);
}

int adif_band_of(const adif_record& record) {
  return band_of(record);
}
