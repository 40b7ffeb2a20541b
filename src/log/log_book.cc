// The log book itself: emptied, given the station's municipality, and read back (the own
// station's district and municipality of a contact, the most frequent own call and number,
// the dates and times as the program writes them).
#include "log/log_book.h"

#include <cstring>

#include "data/successors.h"
#include "log/book_internal.h"

// Every field that is read before being filled has to be set here, since read_part clears books
// whose memory was never zeroed. Tables such as station_calls and modes need only their counts
// reset. The vectors are emptied but not freed, so a book used again keeps its room.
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
  // Offset 0 must hold an empty text: contacts without a text point there, and add_part skips this
  // one byte when it joins two books.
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
  book.unknown_mark_list.clear();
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
  // This test comes first because OWN_SLOT_OF_STATION is itself negative; below, OWN_SLOT_UNKNOWN
  // (-2) becomes -1.
  if (contact.own_slot == OWN_SLOT_OF_STATION) {
    return book.station_slot;
  }
  return contact.own_slot < 0 ? -1 : contact.own_slot;
}

// On a tie the call entered first wins. The pointer leads into the book's own table, so it holds
// only as long as that entry stays unchanged.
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
    // Numbers never given are skipped, so an empty table yields -1; on a tie the lowest number
    // wins.
    if (book.own_numbers[number] > 0 &&
        (best < 0 || book.own_numbers[number] > book.own_numbers[best])) {
      best = number;
    }
  }
  return best;
}

void format_log_date(int32_t date, char* text, size_t capacity) {
  // 20240105 splits into 5, 1 and 2024; a date of 0 would come out as "0.0.0".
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
  // Division rounds toward zero, so a moment of -1 would fall on day 0 instead of 1969-12-31.
  if (static_cast<long long>(moment) % 86400 < 0) {
    days--;
  }
  // Days are now counted from 1 March of year 0, which puts the leap day last in each counted
  // year.
  long long z = days + 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long day_of_era = z - era * 146097;
  // For day 0, z is 719468, era 4 and day_of_era 135080, which gives year_of_era 369.
  long long year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  long long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Five months from March hold 153 days. Day_of_year 306 gives shifted_month 10, hence 1 January.
  long long shifted_month = (5 * day_of_year + 2) / 153;
  long long day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  long long month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  // January and February belong to the counted year before: 369 + 1600 + 1 is 1970.
  long long year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return static_cast<int32_t>(year * 10000 + month * 100 + day);
}
