// The rule of one record into the book: what counts as a contact, in Finland or not, with a
// municipality or without, what is named as a problem, the own station the logs tell, and the
// texts and modes the book keeps.
#include <algorithm>
#include <climits>
#include <cstring>

#include "data/register_lookup.h"
#include "data/successors.h"
#include "log/adif_values.h"
#include "log/bands.h"
#include "log/book_internal.h"
#include "log/contact_keys.h"
#include "text/ascii.h"

namespace {

// The own municipality of a contact: its current slot, or OWN_SLOT_OF_STATION when the log
// gives none, or OWN_SLOT_UNKNOWN; and its own district group.
struct own_place {
  int slot;
  int group;
};

own_place own_place_of(const adif_record& record, const municipality_register& registry,
                       const register_lookup& lookup) {
  int dxcc = adif_number_value(record.my_dxcc, 4);
  if (dxcc >= 0 && dxcc != ADIF_DXCC_FINLAND && dxcc != ADIF_DXCC_ALAND) {
    return {OWN_SLOT_UNKNOWN, OWN_DISTRICT_ABROAD};
  }
  if (record.my_state[0] == 0) {
    return {OWN_SLOT_OF_STATION, OWN_DISTRICT_OF_STATION};
  }
  int number = adif_number_value(record.my_state, 3);
  int slot = number >= 0 ? lookup.number_slot[number] : -1;
  if (slot < 0) {
    return {OWN_SLOT_UNKNOWN, OWN_DISTRICT_UNKNOWN};
  }
  return {slot, district_of_slot(registry, slot)};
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
  copy_bounded_upper(added.call, sizeof added.call, record.call);
  copy_bounded(added.value, sizeof added.value, value);
  added.date = date;
  added.number = number;
  added.record_number = record_number;
  added.file = static_cast<uint8_t>(file);
}

constexpr int REMEMBERED_MODES = 8;

// What the reading of one log looks up again and again: the last modes and own call seen,
// which most often the next record gives again.
struct log_reading {
  // The modes last met, their two words in upper case, and their places in the book's modes.
  uint64_t mode_names[REMEMBERED_MODES][2];
  uint8_t modes[REMEMBERED_MODES];
  int known_modes;
  int next_mode;
  int station_call;  // the last own call's place in the book's, or -1
  // The QTH and the grid square last kept in the book's texts (0 for none): a log gives the
  // same again and again, kept once.
  uint32_t qth;
  uint32_t grid;
  uint32_t name;
  uint32_t address;
};

void note_own_station(log_book& book, log_reading& reading, const adif_record& record) {
  int number = adif_number_value(record.my_state, 3);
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
  copy_bounded_upper(call, sizeof call, given);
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
  size_t at = book.texts.size();
  size_t length = strlen(text);
  book.texts.append(text, length + 1);
  if (upper) {
    for (size_t i = at; i < at + length; i++) {
      book.texts[i] = ascii_upper(book.texts[i]);
    }
  }
  return static_cast<uint32_t>(at);
}

uint8_t mode_of_record(log_book& book, log_reading& reading, const adif_record& record) {
  static_assert(sizeof record.mode == 16, "a mode is two words");
  adif_word first = adif_first_word(record.mode);
  uint64_t name[2] = {adif_upper_word(first.bytes),
                      first.length == 8 ? adif_upper_word(adif_word_at(record.mode + 8).bytes) : 0};
  for (int i = 0; i < reading.known_modes; i++) {
    if (reading.mode_names[i][0] == name[0] && reading.mode_names[i][1] == name[1]) {
      return reading.modes[i];
    }
  }
  int slot = reading.next_mode;
  reading.next_mode = (slot + 1) % REMEMBERED_MODES;
  reading.known_modes = std::max(reading.known_modes, slot + 1);
  reading.mode_names[slot][0] = name[0];
  reading.mode_names[slot][1] = name[1];
  reading.modes[slot] = mode_index(book, record.mode);
  return reading.modes[slot];
}

// A new entry of a table of contacts (with a municipality or without) with the facts that
// both keep, or null where the table is full: the contact is left out.
template <typename entry>
entry* new_contact(log_book& book, std::vector<entry>& table, size_t most,
                   const adif_record& record, const record_facts& facts) {
  if (table.size() >= most) {
    book.left_out++;
    return nullptr;
  }
  entry& contact = table.emplace_back();
  contact.call = keep_text(book, record.call, true);
  contact.mode = facts.mode;
  contact.date = facts.date;
  contact.time = facts.time;
  contact.band = facts.band;
  contact.file = facts.file;
  return &contact;
}

void add_contact(log_book& book, const adif_record& record, const record_facts& facts, int slot,
                 int former_slot, own_place own) {
  log_contact* contact = new_contact(book, book.contacts, MAX_LOG_CONTACTS, record, facts);
  if (contact == nullptr) {
    return;
  }
  contact->slot = static_cast<int16_t>(slot);
  contact->own_slot = static_cast<int16_t>(own.slot);
  contact->own_group = static_cast<int8_t>(own.group);
  contact->flags = facts.flags;
  contact->former_slot = static_cast<int16_t>(former_slot);
}

// keep_text for a text that is most often the one kept last, at last (0 for none).
uint32_t keep_repeated_text(log_book& book, uint32_t& last, const char* text, bool upper) {
  if (text[0] == 0) {
    return 0;  // most contacts lack most of these
  }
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
  unplaced_contact* contact =
      new_contact(book, book.unplaced, MAX_UNPLACED_CONTACTS, record, facts);
  if (contact == nullptr) {
    return;
  }
  contact->flags = facts.flags & PASSED_ON_FLAGS;
  contact->qth = keep_repeated_text(book, reading.qth, qth, false);
  contact->grid = keep_repeated_text(book, reading.grid, record.gridsquare, true);
  contact->name = keep_repeated_text(book, reading.name, record.name, false);
  contact->address = keep_repeated_text(book, reading.address, record.address, false);
  contact->seconds = adif_time_seconds(record.time_on);
  contact->own_slot = static_cast<int16_t>(own.slot);
  contact->own_group = static_cast<int8_t>(own.group);
  contact->traits = facts.flags & (CONTACT_CW | CONTACT_RELAYED | CONTACT_AURORA);
}

// Where a contact in Finland is: the current slot its STATE or its QTH names, or -1, and the
// former municipality's slot where it names one (else 0), as the card gives it. A number the
// register does not know is told in unknown_number.
int place_of(const adif_record& record, const municipality_register& registry,
             const register_lookup& lookup, int& unknown_number, int& former_slot) {
  unknown_number = -1;
  former_slot = 0;
  int number = adif_number_value(record.state, 3);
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
  uint64_t key = contact_hash(record, facts.date, facts.time, facts.band);
  key &= ~OTHER_LOW_BITS;
  // A contact in Finland counts there too.
  key |= in_finland ? OTHER_IN_FINLAND : 0;
  if (facts.time == NO_TIME) {
    key |= OTHER_TIMELESS | (facts.file & OTHER_FILE_BITS);
  }
  book.other_keys.push_back(key);
}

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
  facts.date = adif_date_value(record.qso_date, book.latest_date);
  if (facts.date < 0) {
    book.invalid_dates++;
    note_problem(book.invalid, record, record.qso_date, 0, -1, reader.record_number, file_number);
    return;
  }
  facts.time = adif_time_value(record.time_on);
  facts.band = static_cast<int8_t>(adif_band_of(record));
  facts.file = static_cast<uint8_t>(file_number);
  book.records++;
  file.records++;
  note_own_station(book, reading, record);
  if (facts.date > book.last_date) {
    book.last_date = facts.date;
  }
  if (!adif_in_finland(record)) {
    note_other_record(book, record, facts, false);
    return;
  }
  book.in_finland++;
  int unknown_number = -1;
  int former_slot = 0;
  int slot = place_of(record, registry, lookup, unknown_number, former_slot);
  // The mode and the flags are a contact's in Finland alone: the other records are kept as
  // their keys.
  facts.mode = mode_of_record(book, reading, record);
  facts.flags = adif_contact_flags(record, book.latest_date);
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

}  // namespace

int district_of_slot(const municipality_register& registry, int slot) {
  if (slot < 0) {
    return OWN_DISTRICT_UNKNOWN;
  }
  return district_of(registry.municipalities[slot]);
}

uint8_t mode_index(log_book& book, const char* mode) {
  char upper[LOG_MODE_CAPACITY];
  copy_bounded_upper(upper, sizeof upper, mode);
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

bool read_records(const record_target& target, const municipality_register& registry,
                  const register_lookup& lookup, adif_reader& reader, long long until) {
  log_reading reading{};
  reading.station_call = -1;
  adif_record record;
  // Of a long stretch of log, the book's tables are made as large as the rest would need if it
  // were as its first quarter, once that is read: grown to twice their size again and again,
  // they would be copied each time. Not sooner: a first part unlike the rest would make them
  // too large by as much more.
  constexpr long long SIZED_STRETCH = 1 << 20;
  log_book& book = target.book;
  long long start = adif_position(reader);
  long long stretch = (reader.file_size >= 0 ? std::min(until, reader.file_size) : start) - start;
  long long sized_at = stretch >= SIZED_STRETCH ? start + stretch / 4 : LLONG_MAX;
  table_sizes before = sizes_of(book);
  for (;;) {
    adif_item item = adif_read(reader, record);
    if (item == adif_item::end) {
      return true;
    }
    count_item(target, registry, lookup, reading, reader, item, record);
    long long at = adif_position(reader);
    if (at >= until) {
      return false;
    }
    if (at >= sized_at) {
      table_sizes now = sizes_of(book);
      table_sizes grown{now.contacts - before.contacts, now.unplaced - before.unplaced,
                        now.other_keys - before.other_keys, now.texts - before.texts};
      make_room_for(
          book, grown,
          static_cast<double>(start + stretch - at) / static_cast<double>(at - start) * 1.1);
      sized_at = LLONG_MAX;
    }
  }
}
