/*
 * Turns a file of user-given municipality numbers into marks, gives them to the log contacts that
 * lack a municipality, and writes the marks back out as ADIF text. read_marks leaves the set
 * sorted and free of doubles, and add_mark relies on that order and keeps it. apply_marks finds
 * contacts by binary search, so book.unplaced must already be in order of call, date and band. It
 * first gathers all placements and only then changes the book, one group of equal call, date and
 * band at a time. Flags on the unplaced contacts record what was done, so a second run passes over
 * them.
 */
#include "log/marks.h"

#include <algorithm>
#include <cstring>

#include "log/adif_reader.h"
#include "log/bands.h"
#include "text/ascii.h"

namespace {

constexpr int DXCC_FINLAND = 224;
constexpr int DXCC_ALAND = 5;
constexpr int LAST_ALAND_NUMBER = 16;  // Åland's municipalities are 001 to 016

// Calls and modes go into the file as ADIF's ASCII; anything else is left out of it.
bool is_printable_ascii(const char* text) {
  for (const char* c = text; *c != 0; c++) {
    // A byte above 0x7E fails whether char is signed or not: signed it is negative and so below
    // 0x20. An empty text passes, so a caller that needs content must test for it.
    if (*c < 0x20 || *c > 0x7E) {
      return false;
    }
  }
  return true;
}

// The copy is folded to upper case because marks are matched to the book's upper-case calls with
// strcmp, which tells case apart.
void copy_upper(char* target, size_t capacity, const char* source) {
  copy_bounded(target, capacity, source);
  for (char* c = target; *c != 0; c++) {
    *c = ascii_upper(*c);
  }
}

// The number of one to three ASCII digits, or -1.
int state_number(const char* text) {
  // saturating_decimal also reports how many digits it took, which settles the rest: "5" and "005"
  // both give 5, while "0005" has too many digits, "5A" does not end after them and an empty text
  // has none, so these give -1.
  size_t digits = 0;
  int value = saturating_decimal(text, strlen(text), 9999, &digits);
  return digits > 0 && digits <= 3 && text[digits] == 0 ? value : -1;
}

// The mode and the municipality number are left out on purpose: two marks that differ only there
// are for the same contact, and one replaces the other.
int compare_marks(const contact_mark& a, const contact_mark& b) {
  int by_call = strcmp(a.call, b.call);
  if (by_call != 0) {
    return by_call;
  }
  if (a.date != b.date) {
    return a.date < b.date ? -1 : 1;
  }
  if (a.time != b.time) {
    return a.time < b.time ? -1 : 1;
  }
  return a.band - b.band;
}

// The order of the book's contacts without municipality: call, date, band.
int compare_to_unplaced(const log_book& book, const unplaced_contact& contact,
                        const contact_mark& mark) {
  // Time is no part of this order, so all contacts of one call, date and band compare equal to a
  // mark and form one run, in which the caller checks the time itself.
  int by_call = strcmp(text_of(book, contact.call), mark.call);
  if (by_call != 0) {
    return by_call;
  }
  if (contact.date != mark.date) {
    return contact.date < mark.date ? -1 : 1;
  }
  return contact.band - mark.band;
}

// A missing time matches every time, so this is no equivalence: 12:00 and 13:00 both match NO_TIME
// but not each other. It must not be used as a sort key.
bool same_minute(int16_t a, int16_t b) {
  return a == NO_TIME || b == NO_TIME || a == b;
}

// Whether any contact with a municipality is the mark's contact: the logs know it.
bool logs_place(const log_book& book, const std::vector<int32_t>& by_key,
                const contact_mark& mark) {
  // by_key is sorted by call and date alone, so the search may use only these; band and time are
  // checked in the walk over the run that follows.
  auto first = std::lower_bound(by_key.begin(), by_key.end(), mark,
                                [&book](int32_t at, const contact_mark& wanted) {
                                  const log_contact& contact = book.contacts[at];
                                  int by_call = strcmp(text_of(book, contact.call), wanted.call);
                                  return by_call != 0 ? by_call < 0 : contact.date < wanted.date;
                                });
  for (auto it = first; it != by_key.end(); ++it) {
    const log_contact& contact = book.contacts[*it];
    if (contact.date != mark.date || strcmp(text_of(book, contact.call), mark.call) != 0) {
      break;
    }
    if (contact.band == mark.band && same_minute(contact.time, mark.time)) {
      return true;
    }
  }
  return false;
}

void place(log_book& book, unplaced_contact& contact, int slot) {
  if (book.contacts.size() >= MAX_LOG_CONTACTS) {
    return;
  }
  // Growing book.contacts may move its elements, but contact lies in book.unplaced, so the
  // reference to it stays valid here.
  log_contact& placed = book.contacts.emplace_back();
  placed.call = contact.call;
  placed.date = contact.date;
  placed.time = contact.time;
  placed.slot = static_cast<int16_t>(slot);
  placed.own_slot = contact.own_slot;
  placed.band = contact.band;
  placed.own_group = contact.own_group;
  // Only the confirmation flags are carried over from the contact's own flags; CW, relayed and
  // aurora come from traits. Marks of the old state such as CONTACT_MATCHED must not reach the new
  // entry.
  placed.flags = static_cast<uint16_t>((contact.flags & (CONTACT_CONFIRMED | CONTACT_LOTW)) |
                                       contact.traits | CONTACT_MARKED);
  placed.file = contact.file;
  placed.mode = contact.mode;
  // CONTACT_MATCHED makes lacks_municipality false, which keeps the contact from being placed
  // again when apply_marks runs once more.
  contact.flags |= CONTACT_MATCHED | CONTACT_MARKED;
  // Only identified grows: the contact was already counted in records and in_finland while it had
  // no municipality.
  book.identified++;
}

struct placement {
  int32_t unplaced;
  int16_t slot;
};

// The contacts of one call, date and band given a municipality, from first to last among the
// book's contacts without one: as when the logs give the municipality, a confirmed record of
// another log among them (a LoTW report's) confirms the contacts, and is no contact itself.
void place_group(log_book& book, const placement* first, const placement* last, size_t begin,
                 size_t end) {
  // 256 is above any uint8_t file index, so the first placement replaces it. The lowest file among
  // the placements is then taken as the log that holds the contacts themselves.
  int own_file = 256;
  for (const placement* p = first; p != last; p++) {
    own_file = std::min<int>(own_file, book.unplaced[p->unplaced].file);
  }
  size_t placed_from = book.contacts.size();
  bool confirmed = false;
  for (const placement* p = first; p != last; p++) {
    unplaced_contact& contact = book.unplaced[p->unplaced];
    // Left for the loop below, which counts it as a confirmation. With an unconfirmed contact in
    // file 0 and a confirmed one in file 1, only the first is placed; the second lowers records
    // and in_finland by one and confirms the first.
    if (contact.file != own_file && (contact.flags & CONTACT_CONFIRMED) != 0) {
      continue;
    }
    place(book, contact, p->slot);
  }
  // The others of the group: confirmations, or contacts that the placed ones cover.
  for (size_t i = begin; i < end; i++) {
    unplaced_contact& other = book.unplaced[i];
    if (!lacks_municipality(other)) {
      continue;
    }
    bool confirms = (other.flags & CONTACT_CONFIRMED) != 0;
    confirmed = confirmed || confirms;
    other.flags |= CONTACT_MATCHED;
    if (confirms && other.file != own_file) {
      other.flags |= CONTACT_CONFIRMS_OTHER_LOG;
      book.records--;
      book.in_finland--;
      book.confirmations_from_logs++;
    }
  }
  // Only the entries appended by this call are touched, from placed_from on; contacts that already
  // had a municipality from the logs keep their flags.
  for (size_t i = placed_from; confirmed && i < book.contacts.size(); i++) {
    book.contacts[i].flags |= CONTACT_CONFIRMED;
  }
}

}  // namespace

int read_marks(mark_set& marks, const municipality_register& registry, FILE* in,
               int32_t latest_date) {
  marks.marks.clear();
  marks.broken = 0;
  marks.left_out = 0;
  marks.unreadable = false;
  adif_reader reader;
  adif_start(reader, in);
  if (reader.is_adx) {
    marks.broken++;
    return 0;
  }
  adif_record record;
  for (;;) {
    adif_item item = adif_read(reader, record);
    if (item == adif_item::end) {
      break;
    }
    contact_mark mark{};
    mark.date = adif_date_value(record.qso_date, latest_date);
    int number = state_number(record.state);
    // The order of the tests matters: the register is asked only once the number is known not to
    // be -1. A date of 0, meaning none given, is accepted.
    if (item == adif_item::broken || record.call[0] == 0 || mark.date < 0 || number < 0 ||
        current_slot_of_number(registry, number) < 0) {
      // Broken items are counted by the reader itself and added after the loop, so counting them
      // here too would count them twice.
      marks.broken += item == adif_item::broken ? 0 : 1;
      continue;
    }
    if (marks.marks.size() >= MAX_MARKS) {
      marks.left_out++;
      continue;
    }
    copy_upper(mark.call, sizeof mark.call, record.call);
    copy_upper(mark.mode, sizeof mark.mode, record.mode);
    mark.time = adif_time_value(record.time_on);
    mark.number = static_cast<int16_t>(number);
    mark.band = static_cast<int8_t>(adif_band_of(record));
    marks.marks.push_back(mark);
  }
  marks.broken += reader.broken_records;
  // Bytes that hold neither a record nor a header's end are no ADIF: a file of the user's own
  // under this name, which is not written over.
  if (reader.record_number == 0 && !reader.header_ended && reader.file_size != 0) {
    marks.unreadable = true;
  }
  // The sort must be stable: marks for the same contact stay in file order, so the last one in the
  // file is the one kept below.
  std::stable_sort(
      marks.marks.begin(), marks.marks.end(),
      [](const contact_mark& a, const contact_mark& b) { return compare_marks(a, b) < 0; });
  // A contact marked twice keeps the later mark.
  std::vector<contact_mark> kept;
  kept.reserve(marks.marks.size());
  for (const contact_mark& mark : marks.marks) {
    // Comparing with the last kept mark is enough, since equal marks are neighbours after the
    // sort.
    if (!kept.empty() && compare_marks(kept.back(), mark) == 0) {
      kept.back() = mark;
    } else {
      kept.push_back(mark);
    }
  }
  marks.marks.swap(kept);
  return static_cast<int>(marks.marks.size());
}

void apply_marks(log_book& book, const municipality_register& registry, const mark_set& marks) {
  std::vector<int32_t> by_key;
  by_key.reserve(book.contacts.size());
  for (size_t i = 0; i < book.contacts.size(); i++) {
    by_key.push_back(static_cast<int32_t>(i));
  }
  std::sort(by_key.begin(), by_key.end(), [&book](int32_t a, int32_t b) {
    const log_contact& x = book.contacts[a];
    const log_contact& y = book.contacts[b];
    // Equal offsets mean the same text, which spares the string comparison.
    int by_call = x.call == y.call ? 0 : strcmp(text_of(book, x.call), text_of(book, y.call));
    return by_call != 0 ? by_call < 0 : x.date < y.date;
  });
  std::vector<placement> placements;
  int unknown = 0;
  for (const contact_mark& mark : marks.marks) {
    auto first = std::lower_bound(book.unplaced.begin(), book.unplaced.end(), mark,
                                  [&book](const unplaced_contact& contact, const contact_mark& m) {
                                    return compare_to_unplaced(book, contact, m) < 0;
                                  });
    bool known = false;
    int slot = current_slot_of_number(registry, mark.number);
    for (auto it = first; it != book.unplaced.end() && compare_to_unplaced(book, *it, mark) == 0;
         ++it) {
      if (!same_minute(it->time, mark.time)) {
        continue;
      }
      // Set even when the contact already has a municipality or the number leads to no slot: the
      // mark still belongs to a contact of the logs and must not be reported as unknown.
      known = true;
      if (lacks_municipality(*it) && slot >= 0) {
        placements.push_back(
            {static_cast<int32_t>(it - book.unplaced.begin()), static_cast<int16_t>(slot)});
      }
    }
    if (!known && !logs_place(book, by_key, mark)) {
      unknown++;
    }
  }
  // Assigned rather than added, so that running again does not count the same marks twice.
  book.unknown_marks = unknown;
  // A contact that two marks match (one without a time) takes the first.
  std::stable_sort(placements.begin(), placements.end(),
                   [](const placement& a, const placement& b) { return a.unplaced < b.unplaced; });
  // Equal indices are neighbours now, and the stable sort kept them in mark order. NO_TIME is -1
  // and sorts first: for a contact at 12:00, a mark without time wins over one at 12:00.
  placements.erase(
      std::unique(placements.begin(), placements.end(),
                  [](const placement& a, const placement& b) { return a.unplaced == b.unplaced; }),
      placements.end());
  for (size_t i = 0; i < placements.size();) {
    // This reference stays valid through place_group, which changes elements of book.unplaced but
    // never its size.
    const unplaced_contact& leader = book.unplaced[placements[i].unplaced];
    size_t next = i + 1;
    auto same_key = [&book, &leader](const unplaced_contact& other) {
      return other.date == leader.date && other.band == leader.band &&
             strcmp(text_of(book, other.call), text_of(book, leader.call)) == 0;
    };
    while (next < placements.size() && same_key(book.unplaced[placements[next].unplaced])) {
      next++;
    }
    // The group is widened to contacts that no mark matched, such as those at another time. With
    // placements at 41 and 43 in a run from 40 to 44, begin becomes 40 and end 45, one past the
    // last.
    size_t begin = placements[i].unplaced;
    while (begin > 0 && same_key(book.unplaced[begin - 1])) {
      begin--;
    }
    size_t end = placements[next - 1].unplaced + 1;
    while (end < book.unplaced.size() && same_key(book.unplaced[end])) {
      end++;
    }
    place_group(book, placements.data() + i, placements.data() + next, begin, end);
    i = next;
  }
}

bool add_mark(mark_set& marks, const log_book& book, const unplaced_contact& contact, int number) {
  contact_mark mark{};
  copy_bounded(mark.call, sizeof mark.call, text_of(book, contact.call));
  copy_bounded(mark.mode, sizeof mark.mode, mode_of(book, contact.mode));
  mark.date = contact.date;
  mark.time = contact.time;
  mark.band = contact.band;
  mark.number = static_cast<int16_t>(number);
  // Inserting at the lower bound keeps the order that this search and the next one need. Replacing
  // an equal mark comes before the size check, so it works in a full set too.
  auto at = std::lower_bound(
      marks.marks.begin(), marks.marks.end(), mark,
      [](const contact_mark& a, const contact_mark& b) { return compare_marks(a, b) < 0; });
  if (at != marks.marks.end() && compare_marks(*at, mark) == 0) {
    *at = mark;
    return true;
  }
  if (marks.marks.size() >= MAX_MARKS) {
    return false;
  }
  marks.marks.insert(at, mark);
  return true;
}

namespace {

void append_field(std::string& text, const char* name, const char* value) {
  char tag[40];
  // The length is counted in bytes, without the closing 0: CALL with OH1A gives <CALL:4>OH1A. The
  // tag buffer is sized for the short field names used here.
  snprintf(tag, sizeof tag, "<%s:%d>", name, static_cast<int>(strlen(value)));
  text += tag;
  text += value;
}

}  // namespace

std::string marks_file_text(const mark_set& marks, const char* version, time_t now) {
  // ADIF takes a file that does not begin with "<" as having a header, so this line must come
  // first and the header must be closed by <EOH>.
  std::string text = "Yhteyksien kunnat, merkitty ohjelmalla kunnat\r\n";
  char value[32];
  append_field(text, "ADIF_VER", "3.1.6");
  text += "\r\n";
  append_field(text, "PROGRAMID", "kunnat");
  text += "\r\n";
  append_field(text, "PROGRAMVERSION", version);
  text += "\r\n";
  long long seconds = static_cast<long long>(now) % 86400;
  // The remainder is negative for a moment before 1970: -1 becomes 86399, which is 23:59:59.
  // Otherwise 34207 gives 09:30:07.
  seconds += seconds < 0 ? 86400 : 0;
  snprintf(value, sizeof value, "%08d %02lld%02lld%02lld", static_cast<int>(date_of(now)),
           seconds / 3600, seconds / 60 % 60, seconds % 60);
  append_field(text, "CREATED_TIMESTAMP", value);
  text += "\r\n<EOH>\r\n";
  for (const contact_mark& mark : marks.marks) {
    if (!is_printable_ascii(mark.call)) {
      continue;
    }
    append_field(text, "CALL", mark.call);
    // Unknown date, time, band and mode are left out rather than written as placeholders, so a
    // reader sees them as not given.
    if (mark.date > 0) {
      snprintf(value, sizeof value, "%08d", static_cast<int>(mark.date));
      text += ' ';
      append_field(text, "QSO_DATE", value);
    }
    if (mark.time != NO_TIME) {
      // Minutes after midnight become hours and minutes: 570 gives 0930.
      snprintf(value, sizeof value, "%02d%02d", mark.time / 60, mark.time % 60);
      text += ' ';
      append_field(text, "TIME_ON", value);
    }
    if (mark.band != BAND_UNKNOWN) {
      text += ' ';
      append_field(text, "BAND", band_name(mark.band));
    }
    if (mark.mode[0] != 0 && is_printable_ascii(mark.mode)) {
      text += ' ';
      append_field(text, "MODE", mark.mode);
    }
    // Numbers 1 to 16 are written with Åland's DXCC entity, so 16 gives 5 and 17 gives 224.
    bool aland = mark.number >= 1 && mark.number <= LAST_ALAND_NUMBER;
    snprintf(value, sizeof value, "%d", aland ? DXCC_ALAND : DXCC_FINLAND);
    text += ' ';
    append_field(text, "DXCC", value);
    // Padded to three digits, so 5 becomes 005, which state_number reads back as 5.
    snprintf(value, sizeof value, "%03d", mark.number);
    text += ' ';
    append_field(text, "STATE", value);
    text += " <EOR>\r\n";
  }
  return text;
}
