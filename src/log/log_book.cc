#include "log/log_book.h"

#include <algorithm>
#include <cstring>

#include "data/successors.h"
#include "log/adif_reader.h"
#include "log/bands.h"
#include "text/ascii.h"

namespace {

constexpr int DXCC_FINLAND = 224;
constexpr int DXCC_ALAND = 5;

bool ends_with_ignoring_ascii_case(const char* text, const char* suffix) {
  size_t length = strlen(text);
  size_t suffix_length = strlen(suffix);
  return length >= suffix_length &&
         equal_ignoring_ascii_case(text + length - suffix_length, suffix);
}

// The value of a text of one to `most` ASCII digits, or -1.
int digits_value(const char* text, size_t most) {
  size_t digits = 0;
  int value = saturating_decimal(text, strlen(text), 99999999, &digits);
  return digits > 0 && digits <= most && text[digits] == 0 ? value : -1;
}

// A station's call district by its prefix: OF, OG, OH, OI or OJ and a digit. Market Reef
// (OJ0) is no part of Finland.
bool has_finnish_prefix(const char* call) {
  static const char* const PREFIXES[] = {"OF", "OG", "OH", "OI", "OJ"};
  for (const char* prefix : PREFIXES) {
    if (starts_with_ignoring_ascii_case(call, prefix) && is_ascii_digit(call[2])) {
      return !(ascii_upper(call[1]) == 'J' && call[2] == '0');
    }
  }
  return false;
}

bool in_finland(const adif_record& record) {
  if (ends_with_ignoring_ascii_case(record.call, "/AM") ||
      ends_with_ignoring_ascii_case(record.call, "/MM")) {
    return false;  // aboard an aircraft or a ship, in no municipality
  }
  int dxcc = digits_value(record.dxcc, 4);
  if (dxcc >= 0) {
    return dxcc == DXCC_FINLAND || dxcc == DXCC_ALAND;
  }
  return has_finnish_prefix(record.call);
}

int32_t date_value(const char* text) {
  int value = digits_value(text, 8);
  if (value < 0 || strlen(text) != 8) {
    return 0;
  }
  int month = value / 100 % 100;
  int day = value % 100;
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 ? value : 0;
}

bool is_confirmation(const char* text) {
  return equal_ignoring_ascii_case(text, "Y") || equal_ignoring_ascii_case(text, "V");
}

int band_of(const adif_record& record) {
  int band = band_by_name(record.band);
  return band != BAND_UNKNOWN ? band : band_by_frequency(record.freq);
}

uint8_t flags_of(const adif_record& record) {
  uint8_t flags = 0;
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
  if (is_confirmation(record.qsl_rcvd) || is_confirmation(record.lotw_qsl_rcvd)) {
    flags |= CONTACT_CONFIRMED;
  }
  return flags;
}

void copy_upper(char* target, size_t capacity, const char* source) {
  copy_bounded(target, capacity, source);
  for (char* c = target; *c != 0; c++) {
    *c = ascii_upper(*c);
  }
}

// The current slot that each municipality number counts as, worked out once per log.
struct number_index {
  int16_t slot[MUNICIPALITY_NUMBERS];
};

void index_numbers(const municipality_register& registry, number_index& index) {
  for (int number = 0; number < MUNICIPALITY_NUMBERS; number++) {
    index.slot[number] = static_cast<int16_t>(current_slot_of_number(registry, number));
  }
}

int district_of_slot(const municipality_register& registry, int slot) {
  if (slot < 0) {
    return OWN_DISTRICT_UNKNOWN;
  }
  return district_of(registry.municipalities[slot]);
}

int own_district(const adif_record& record, const municipality_register& registry,
                 const number_index& index) {
  int dxcc = digits_value(record.my_dxcc, 4);
  if (dxcc >= 0 && dxcc != DXCC_FINLAND && dxcc != DXCC_ALAND) {
    return OWN_DISTRICT_ABROAD;
  }
  if (record.my_state[0] == 0) {
    return OWN_DISTRICT_OF_STATION;
  }
  int number = digits_value(record.my_state, 3);
  return district_of_slot(registry, number >= 0 ? index.slot[number] : -1);
}

void note_own_station(log_book& book, const adif_record& record) {
  int number = digits_value(record.my_state, 3);
  if (number >= 0) {
    book.own_numbers[number]++;
  }
  const char* given =
      record.station_callsign[0] != 0 ? record.station_callsign : record.operator_call;
  if (given[0] == 0) {
    return;
  }
  char call[LOG_CALL_CAPACITY];
  copy_upper(call, sizeof call, given);
  for (int i = 0; i < book.station_call_count; i++) {
    if (strcmp(book.station_calls[i].call, call) == 0) {
      book.station_calls[i].count++;
      return;
    }
  }
  if (book.station_call_count < MAX_STATION_CALLS) {
    station_call& added = book.station_calls[book.station_call_count++];
    copy_bounded(added.call, sizeof added.call, call);
    added.count = 1;
  }
}

void add_contact(log_book& book, const adif_record& record, int32_t date, int slot, int own_group) {
  if (book.contact_count >= MAX_LOG_CONTACTS) {
    book.left_out++;
    return;
  }
  log_contact& contact = book.contacts[book.contact_count++];
  copy_upper(contact.call, sizeof contact.call, record.call);
  copy_upper(contact.mode, sizeof contact.mode, record.mode);
  contact.date = date;
  contact.slot = static_cast<int16_t>(slot);
  contact.band = static_cast<int8_t>(band_of(record));
  contact.own_group = static_cast<int8_t>(own_group);
  contact.flags = flags_of(record);
}

void add_unplaced(log_book& book, const adif_record& record, int32_t date) {
  if (book.unplaced_count >= MAX_UNPLACED_CONTACTS) {
    book.left_out++;
    return;
  }
  unplaced_contact& contact = book.unplaced[book.unplaced_count++];
  copy_upper(contact.call, sizeof contact.call, record.call);
  contact.date = date;
  contact.band = static_cast<int8_t>(band_of(record));
  contact.flags = flags_of(record) & CONTACT_CONFIRMED;
}

int compare_key(const char* call_a, int32_t date_a, int band_a, const char* call_b, int32_t date_b,
                int band_b) {
  int by_call = strcmp(call_a, call_b);
  if (by_call != 0) {
    return by_call;
  }
  if (date_a != date_b) {
    return date_a < date_b ? -1 : 1;
  }
  return band_a - band_b;
}

// Code page 437 letters folded as a Finnish reader folds them: ASCII and å, ä, ö.
char fold_name_letter(char c) {
  switch (static_cast<unsigned char>(c)) {
    case 0x86:
      return '\x8F';
    case 0x84:
      return '\x8E';
    case 0x94:
      return '\x99';
    default:
      return ascii_upper(c);
  }
}

bool same_name(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; a++, b++) {
    if (fold_name_letter(*a) != fold_name_letter(*b)) {
      return false;
    }
  }
  return *a == 0 && *b == 0;
}

}  // namespace

void clear_log_book(log_book& book) {
  book.file_count = 0;
  book.records = 0;
  book.in_finland = 0;
  book.identified = 0;
  book.broken_records = 0;
  book.last_date = 0;
  memset(book.unknown_numbers, 0, sizeof book.unknown_numbers);
  book.left_out = 0;
  book.contact_count = 0;
  book.unplaced_count = 0;
  book.station_call_count = 0;
  memset(book.own_numbers, 0, sizeof book.own_numbers);
  book.station_group = OWN_DISTRICT_UNKNOWN;
}

void set_station_municipality(log_book& book, const municipality_register& registry, int slot) {
  book.station_group = district_of_slot(registry, slot);
}

int own_group_of(const log_book& book, const log_contact& contact) {
  return contact.own_group == OWN_DISTRICT_OF_STATION ? book.station_group : contact.own_group;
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

int current_slot_of_number(const municipality_register& registry, int number) {
  int slot = find_entry(registry, number);
  if (slot < 0 || slot < registry.current_count) {
    return slot;
  }
  int successor = registry.municipalities[slot].successor;
  return successor > 0 ? find_current(registry, successor) : -1;
}

int current_slot_of_name(const municipality_register& registry, const char* name) {
  int current = -1;
  for (int slot = 0; slot < registry.current_count; slot++) {
    if (same_name(registry.municipalities[slot].name, name)) {
      if (current >= 0) {
        return -1;  // two current municipalities of one name: the name tells neither
      }
      current = slot;
    }
  }
  if (current >= 0) {
    return current;
  }
  int leads_to = -1;
  for (int former = MAX_MUNICIPALITIES - 1; former >= registry.first_former_slot(); former--) {
    const municipality& entry = registry.municipalities[former];
    if (!same_name(entry.name, name)) {
      continue;
    }
    int slot = entry.successor > 0 ? find_current(registry, entry.successor) : -1;
    if (slot < 0 || (leads_to >= 0 && slot != leads_to)) {
      return -1;
    }
    leads_to = slot;
  }
  return leads_to;
}

int read_log(log_book& book, const municipality_register& registry, FILE* in, const char* name) {
  log_file_summary unused{};
  log_file_summary& file = book.file_count < MAX_LOG_FILES ? book.files[book.file_count++] : unused;
  file = log_file_summary{};
  copy_bounded(file.name, sizeof file.name, name);

  number_index index;
  index_numbers(registry, index);
  adif_reader reader;
  adif_start(reader, in);
  adif_record record;
  while (adif_next(reader, record)) {
    book.records++;
    file.records++;
    note_own_station(book, record);
    int32_t date = date_value(record.qso_date);
    if (date > book.last_date) {
      book.last_date = date;
    }
    if (!in_finland(record)) {
      continue;
    }
    book.in_finland++;
    int number = digits_value(record.state, 3);
    int slot = -1;
    if (number >= 0) {
      slot = index.slot[number];
      if (slot < 0) {
        book.unknown_numbers[number]++;
        continue;
      }
    } else if (record.qth[0] != 0) {
      slot = current_slot_of_name(registry, record.qth);
    }
    if (slot < 0) {
      add_unplaced(book, record, date);
      continue;
    }
    book.identified++;
    file.identified++;
    add_contact(book, record, date, slot, own_district(record, registry, index));
  }
  book.broken_records += reader.broken_records;
  return file.records;
}

void finish_log_book(log_book& book) {
  unplaced_contact* first = book.unplaced;
  unplaced_contact* last = book.unplaced + book.unplaced_count;
  std::sort(first, last, [](const unplaced_contact& a, const unplaced_contact& b) {
    return compare_key(a.call, a.date, a.band, b.call, b.date, b.band) < 0;
  });
  for (int i = 0; i < book.contact_count; i++) {
    log_contact& contact = book.contacts[i];
    if (contact.call[0] == 0 || contact.date == 0) {
      continue;
    }
    unplaced_contact* match =
        std::lower_bound(first, last, contact, [](const unplaced_contact& a, const log_contact& b) {
          return compare_key(a.call, a.date, a.band, b.call, b.date, b.band) < 0;
        });
    for (; match != last && compare_key(match->call, match->date, match->band, contact.call,
                                        contact.date, contact.band) == 0;
         match++) {
      match->flags |= CONTACT_MATCHED;
      if ((match->flags & CONTACT_CONFIRMED) != 0) {
        contact.flags |= CONTACT_CONFIRMED;
      }
    }
  }
}
