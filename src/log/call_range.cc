// The finishing of one range of the calls: the contacts held twice (with a time, without one,
// with a municipality or without) counted once, the contacts without municipality that a
// contact with one covers matched, and the confirmations of another log's contacts told apart.
#include "log/call_range.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "log/contact_keys.h"

namespace {

// Whether two entries are of one call, date and band: the calls' texts compared last, and
// only where they are two.
bool same_key(const log_book& book, uint32_t call_a, int32_t date_a, int band_a, uint32_t call_b,
              int32_t date_b, int band_b) {
  return date_a == date_b && band_a == band_b &&
         (call_a == call_b || strcmp(text_of(book, call_a), text_of(book, call_b)) == 0);
}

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

// Puts orders in the order of their call starts and then their rests, a byte at a time from
// the lowest (a radix sort): each byte's pass moves every order once, where a sort by
// comparisons goes wrong on half of its branches. A byte that all orders share needs no pass.
void sort_by_numbers(std::vector<unplaced_order>& orders) {
  constexpr int BYTES = 16;
  auto byte_of = [](const unplaced_order& order, int k) {
    uint64_t word = k < 8 ? order.rest : order.call_start;
    return static_cast<unsigned>(word >> (8 * (k % 8))) & 0xFF;
  };
  std::vector<std::array<uint32_t, 256>> counts(BYTES);
  for (const unplaced_order& order : orders) {
    for (int k = 0; k < BYTES; k++) {
      counts[k][byte_of(order, k)]++;
    }
  }
  std::vector<unplaced_order> moved(orders.size());
  for (int k = 0; k < BYTES; k++) {
    std::array<uint32_t, 256>& starts = counts[k];
    if (std::find(starts.begin(), starts.end(), orders.size()) != starts.end()) {
      continue;
    }
    uint32_t at = 0;
    for (uint32_t& start : starts) {
      uint32_t count = start;
      start = at;
      at += count;
    }
    for (const unplaced_order& order : orders) {
      moved[starts[byte_of(order, k)]++] = order;
    }
    orders.swap(moved);
  }
}

// Puts the contacts without municipality in their order: by their numbers first, and then the
// calls of eight bytes or more that begin alike, which the numbers cannot tell apart, by their
// texts.
void sort_unplaced(const log_book& book, std::vector<unplaced_order>& orders) {
  sort_by_numbers(orders);
  auto before = [&book](const unplaced_order& a, const unplaced_order& b) {
    return compare_orders(
               a, b, [&] { return call_of(book, a); }, [&] { return call_of(book, b); }, 0) < 0;
  };
  for (auto first = orders.begin(); first != orders.end();) {
    auto end = first + 1;
    while (end != orders.end() && end->call_start == first->call_start) {
      end++;
    }
    if ((first->call_start & 0xFF) != 0 && end - first > 1) {
      std::sort(first, end, before);
    }
    first = end;
  }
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
  sort_by_hash<keyed_entry>(
      order, [](const keyed_entry& entry) { return entry.key; }, keyed_before);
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

// The contacts without municipality of one range in their order, and the contacts of the range
// with a municipality as they were read.
struct call_range {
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
void count_unplaced_copies(call_range& range) {
  constexpr size_t NONE = SIZE_MAX;
  size_t count = range.unplaced.size();
  for (size_t first = 0; first < count;) {
    size_t end = first + 1;
    while (end < count && same_contact(range.book, range.at(first), range.at(end))) {
      end++;
    }
    size_t latest = NONE;
    size_t latest_of_log[MAX_LOG_FILES];
    if (end - first > 1) {
      std::fill(std::begin(latest_of_log), std::end(latest_of_log), NONE);
    }
    for (size_t i = first; i < end && end - first > 1; i++) {
      unplaced_contact& copy = range.at(i);
      if ((copy.flags & CONTACT_DUPLICATE) != 0 || copy.file >= MAX_LOG_FILES) {
        continue;
      }
      size_t earlier = (copy.flags & CONTACT_CONFIRMED) != 0 ? latest_of_log[copy.file] : latest;
      if (earlier != NONE) {
        range.at(earlier).flags |= copy.flags & PASSED_ON_FLAGS;
        drop_unplaced(copy, CONTACT_DUPLICATE, range.counts);
        range.counts.duplicates++;
      } else {
        latest = i;
        latest_of_log[copy.file] = i;
      }
    }
    first = end;
  }
}

// A contact of one range with a date and no time, with a municipality or without.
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
void count_timeless_copies(call_range& range) {
  log_book& book = range.book;
  std::vector<timeless_entry> entries;
  for (int32_t i : range.contacts) {
    const log_contact& c = book.contacts[i];
    if (c.date > 0 && c.time == NO_TIME && (c.flags & CONTACT_DUPLICATE) == 0) {
      entries.push_back({call_start(text_of(book, c.call)), c.call, c.date, c.band, c.mode, c.file,
                         true, static_cast<uint32_t>(i)});
    }
  }
  for (const unplaced_order& order : range.unplaced) {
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
      drop_contact_copy(book.contacts[copy.index], range.counts);
    } else {
      // A copy of a contact with a municipality is matched by it too, as one with a time is.
      uint16_t why = counted.placed ? CONTACT_DUPLICATE | CONTACT_MATCHED : CONTACT_DUPLICATE;
      drop_unplaced(book.unplaced[copy.index], why, range.counts);
      range.counts.duplicates++;
    }
    range.counts.timeless_duplicates++;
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
size_t end_of_group(call_range& range, size_t first) {
  const unplaced_contact& leader = range.at(first);
  size_t last = first + 1;
  while (last < range.unplaced.size() &&
         same_key(range.book, leader.call, leader.date, leader.band, range.at(last).call,
                  range.at(last).date, range.at(last).band)) {
    last++;
  }
  return last;
}

// Where the next entry of log `file` from `at` on in [at, last) is that `wanted` takes, or
// last; each of the logs' places only moves on, so that a run of one call, date and band is
// gone through once for each log at the most.
template <typename wanted_type>
size_t next_of_log(call_range& range, size_t& at, size_t last, int file, wanted_type wanted) {
  while (at < last && (range.at(at).file != file || !wanted(range.at(at)))) {
    at++;
  }
  return at;
}

// The contacts with a municipality of one run of contacts without it (one call, date and
// band), in the order they were read.
void match_group(call_range& range, size_t first, size_t last,
                 const std::vector<int32_t>& contacts) {
  log_book& book = range.book;
  // What the run's confirmed entries give a contact: another log's record without
  // municipality that confirms is a LoTW report's.
  uint32_t confirming_logs = 0;
  uint16_t confirmation_of_log[MAX_LOG_FILES] = {};
  for (size_t i = first; i < last; i++) {
    const unplaced_contact& entry = range.at(i);
    if ((entry.flags & CONTACT_CONFIRMED) != 0 && entry.file < MAX_LOG_FILES) {
      confirming_logs |= 1U << entry.file;
      confirmation_of_log[entry.file] |= entry.flags & PASSED_ON_FLAGS;
    }
  }
  for (size_t i = first; i < last; i++) {
    if (!counted_for(range.at(i))) {
      range.at(i).flags |= CONTACT_MATCHED;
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
      for (size_t& at = confirmed_at[file]; next_of_log(range, at, last, file, confirming) < last;
           at++) {
        drop_unplaced(range.at(at), CONTACT_CONFIRMS_OTHER_LOG, range.counts);
        range.counts.confirmations++;
      }
    }
    if (contact.date <= 0 || contact.time == NO_TIME) {
      continue;
    }
    // The run is in order of time and mode: those of the contact's are together.
    uint64_t wanted = rest_of(contact.date, contact.band, contact.time, contact.mode) >> PLACE_BITS;
    auto time_and_mode = [](const unplaced_order& entry) { return entry.rest >> PLACE_BITS; };
    auto begin = range.unplaced.begin() + static_cast<std::ptrdiff_t>(first);
    auto end = range.unplaced.begin() + static_cast<std::ptrdiff_t>(last);
    auto from = std::partition_point(
        begin, end, [&](const unplaced_order& entry) { return time_and_mode(entry) < wanted; });
    auto to = std::partition_point(
        from, end, [&](const unplaced_order& entry) { return time_and_mode(entry) == wanted; });
    for (auto at = from; at != to; at++) {
      unplaced_contact& copy = book.unplaced[place_of(*at)];
      if (!counted_for(copy) && same_contact(book, copy, contact)) {
        drop_unplaced(copy, CONTACT_DUPLICATE, range.counts);
        range.counts.duplicates++;
      }
    }
  }
}

// A contact without municipality that a contact with one covers (the same call, date and
// band) is matched; one of the same time and mode is that contact's copy. One that confirms
// confirms the contact too. Each run of one call, date and band is taken once, with its
// contacts with a municipality in the order they were read.
void match_unplaced(call_range& range) {
  log_book& book = range.book;
  std::vector<unplaced_order>& order = range.unplaced;
  if (order.empty()) {
    return;  // nothing to match
  }
  struct group_contact {
    uint32_t group;  // where its run begins
    int32_t index;
  };
  std::vector<group_contact> matched;
  // The contact whose call, date and band the order at found may begin a run of.
  auto match_at = [&](int32_t index, size_t found) {
    if (found == order.size()) {
      return;
    }
    const log_contact& contact = book.contacts[index];
    const unplaced_contact& match = book.unplaced[place_of(order[found])];
    if (same_key(book, match.call, match.date, match.band, contact.call, contact.date,
                 contact.band)) {
      matched.push_back({static_cast<uint32_t>(found), index});
    }
  };
  // The contacts of calls shorter than eight bytes are put in the orders' order, by their call
  // starts and then their dates and bands (above their places), and found by going through
  // the orders once; those of longer calls by a search that reads the calls' texts.
  std::vector<unplaced_order> wanted;
  for (int32_t index : range.contacts) {
    const log_contact& contact = book.contacts[index];
    if (contact.call == 0 || contact.date == 0 || (contact.flags & CONTACT_DUPLICATE) != 0) {
      continue;
    }
    const char* call = text_of(book, contact.call);
    unplaced_order key{call_start(call), date_and_band_order(contact.date, contact.band)};
    if ((key.call_start & 0xFF) == 0) {
      wanted.push_back(
          {key.call_start, key.rest >> BELOW_DATE_AND_BAND << 32 | static_cast<uint32_t>(index)});
      continue;
    }
    auto found = std::partition_point(order.begin(), order.end(), [&](const unplaced_order& e) {
      return compare_orders(
                 e, key, [&] { return call_of(book, e); }, [call] { return call; },
                 BELOW_DATE_AND_BAND) < 0;
    });
    match_at(index, static_cast<size_t>(found - order.begin()));
  }
  sort_by_numbers(wanted);
  size_t at = 0;
  for (const unplaced_order& contact : wanted) {
    uint64_t date_and_band = contact.rest >> 32;
    while (at < order.size() && (order[at].call_start < contact.call_start ||
                                 (order[at].call_start == contact.call_start &&
                                  order[at].rest >> BELOW_DATE_AND_BAND < date_and_band))) {
      at++;
    }
    match_at(static_cast<int32_t>(contact.rest & 0xFFFFFFFF), at);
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
    match_group(range, first, end_of_group(range, first), contacts);
  }
}

// A later log's confirmed record of a contact that an earlier log holds without municipality
// too (a LoTW report's of a contact whose municipality is still to be given) is that contact's
// confirmation, not a contact of its own: of the earliest one of an earlier log that still
// counts.
void confirm_unplaced_across_logs(call_range& range) {
  size_t count = range.unplaced.size();
  for (size_t first = 0; first < count;) {
    size_t last = end_of_group(range, first);
    size_t counting_at[MAX_LOG_FILES];
    bool looked = false;
    for (size_t i = first; i < last && range.at(first).date > 0; i++) {
      unplaced_contact& confirmation = range.at(i);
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
        earliest = std::min(earliest, next_of_log(range, counting_at[file], last, file, counts));
      }
      if (earliest < last) {
        range.at(earliest).flags |= confirmation.flags & PASSED_ON_FLAGS;
        drop_unplaced(confirmation, CONTACT_CONFIRMS_OTHER_LOG, range.counts);
        range.counts.confirmations++;
      }
    }
    first = last;
  }
}

}  // namespace

// Finishes the contacts of one range of the calls; its contacts without municipality are
// gathered in their order.
finish_counts finish_call_range(log_book& book, const range_places& where, uint8_t range,
                                std::vector<unplaced_contact>& gathered) {
  call_range calls{book, {}, {}, {}};
  for (size_t i = 0; i < book.unplaced.size(); i++) {
    if (where.unplaced_range[i] == range) {
      calls.unplaced.push_back(order_of(book, book.unplaced[i], static_cast<uint32_t>(i)));
    }
  }
  sort_unplaced(book, calls.unplaced);
  for (size_t i = 0; i < book.contacts.size(); i++) {
    if (where.contact_range[i] == range) {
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
