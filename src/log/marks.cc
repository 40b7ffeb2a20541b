#include "log/marks.h"

#include <algorithm>
#include <cstring>

#include "log/adif_reader.h"
#include "log/bands.h"
#include "text/ascii.h"

namespace {

// The number of one to three ASCII digits, or -1.
int state_number(const char* text) {
  // saturating_decimal also reports how many digits it took, which settles the rest: "5" and "005"
  // both give 5, while "0005" has too many digits, "5A" does not end after them and an empty text
  // has none, so these give -1.
  size_t digits = 0;
  int value = saturating_decimal(text, strlen(text), 9999, &digits);
  return digits > 0 && digits <= 3 && text[digits] == 0 ? value : -1;
}

// By call, date, time, band and mode.
int compare_marks(const contact_mark& a, const contact_mark& b) {
  int by_call = compare_call_date_band(a.call, a.date, 0, b.call, b.date, 0);
  if (by_call != 0) {
    return by_call;
  }
  if (a.time != b.time) {
    return a.time < b.time ? -1 : 1;
  }
  if (a.band != b.band) {
    return a.band - b.band;
  }
  return strcmp(a.mode, b.mode);
}

// The order of the book's contacts without municipality: call, date, band.
int compare_to_unplaced(const log_book& book, const unplaced_contact& contact,
                        const contact_mark& mark) {
  return compare_call_date_band(text_of(book, contact.call), contact.date, contact.band, mark.call,
                                mark.date, mark.band);
}

// A missing time matches every time, so this is no equivalence: 12:00 and 13:00 both match NO_TIME
// but not each other. It must not be used as a sort key.
bool same_minute(int16_t a, int16_t b) {
  return a == NO_TIME || b == NO_TIME || a == b;
}

// A mode that one of them lacks tells them apart no more than a time does.
bool same_mode(const char* a, const char* b) {
  return a[0] == 0 || b[0] == 0 || strcmp(a, b) == 0;
}

void place(log_book& book, unplaced_contact& contact, int slot) {
  if (book.contacts.size() >= MAX_LOG_CONTACTS) {
    return;
  }
  log_contact& placed = book.contacts.emplace_back();
  placed.call = contact.call;
  placed.date = contact.date;
  placed.time = contact.time;
  placed.slot = static_cast<int16_t>(slot);
  placed.own_slot = contact.own_slot;
  placed.band = contact.band;
  placed.own_group = contact.own_group;
  placed.flags =
      static_cast<uint16_t>((contact.flags & PASSED_ON_FLAGS) | contact.traits | CONTACT_MARKED);
  placed.file = contact.file;
  placed.mode = contact.mode;
  contact.flags |= CONTACT_MATCHED | CONTACT_MARKED;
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

// The file's bytes, kept to be written back, read from memory.
class kept_bytes final : public log_bytes {
 public:
  explicit kept_bytes(const std::string& bytes) : bytes_(bytes) {}
  size_t read_at(long long offset, unsigned char* into, size_t size) const override {
    if (offset < 0 || offset >= static_cast<long long>(bytes_.size())) {
      return 0;
    }
    size_t at = static_cast<size_t>(offset);
    size_t count = std::min(size, bytes_.size() - at);
    memcpy(into, bytes_.data() + at, count);
    return count;
  }

 private:
  const std::string& bytes_;
};

// Reads the stream whole, as long as it was when it was opened: a file that another program
// goes on writing would never end. False when it is longer than MAX_MARKS_FILE_BYTES.
bool read_whole(FILE* in, std::string& bytes) {
  long long size = -1;
  if (fseek(in, 0, SEEK_END) == 0) {
    size = ftell(in);
    if (fseek(in, 0, SEEK_SET) != 0) {
      size = -1;
    }
  }
  if (size > MAX_MARKS_FILE_BYTES) {
    return false;
  }
  long long wanted = size >= 0 ? size : MAX_MARKS_FILE_BYTES + 1;
  bytes.clear();
  bytes.reserve(static_cast<size_t>(size > 0 ? size : 0));
  char chunk[1 << 16];
  while (static_cast<long long>(bytes.size()) < wanted) {
    long long left = wanted - static_cast<long long>(bytes.size());
    size_t room =
        left < static_cast<long long>(sizeof chunk) ? static_cast<size_t>(left) : sizeof chunk;
    size_t got = fread(chunk, 1, room, in);
    if (got == 0) {
      break;
    }
    bytes.append(chunk, got);
  }
  return static_cast<long long>(bytes.size()) <= MAX_MARKS_FILE_BYTES;
}

// The place after the line end that begins at at, or at where none does.
long long past_line_end(const std::string& bytes, long long at) {
  auto size = static_cast<long long>(bytes.size());
  if (at < size && bytes[at] == '\n') {
    return at + 1;
  }
  if (at + 1 < size && bytes[at] == '\r' && bytes[at + 1] == '\n') {
    return at + 2;
  }
  return at;
}

// Whether a broken record that ends at end is the one the file ends in before its <EOR>.
bool is_cut_at_end(const std::string& bytes, long long end) {
  if (end < static_cast<long long>(bytes.size())) {
    return false;
  }
  size_t last = bytes.size();
  while (last > 0 && (bytes[last - 1] == ' ' || bytes[last - 1] == '\r' ||
                      bytes[last - 1] == '\n' || bytes[last - 1] == '\t')) {
    last--;
  }
  const char END[] = "<EOR>";
  size_t length = sizeof END - 1;
  return last < length ||
         !equal_ignoring_ascii_case(bytes.substr(last - length, length).c_str(), END);
}

}  // namespace

bool mark_before(const contact_mark& a, const contact_mark& b) {
  return compare_marks(a, b) < 0;
}

int read_marks(mark_set& marks, const municipality_register& registry, FILE* in,
               int32_t latest_date) {
  marks = mark_set{};
  if (!read_whole(in, marks.bytes)) {
    marks.bytes.clear();
    marks.unreadable = true;
    marks.too_long = true;
    return 0;
  }
  kept_bytes bytes(marks.bytes);
  adif_reader reader;
  adif_start_within(reader, bytes, static_cast<long long>(marks.bytes.size()), 0);
  adif_restart(reader);
  if (reader.is_adx) {
    marks.broken++;
    return 0;
  }
  // Whether the file has a header is known once its first record is read, or its end.
  bool header_known = false;
  auto know_header = [&marks, &reader, &header_known]() {
    if (!header_known && reader.header_ended) {
      marks.has_header = true;
      marks.header_end = past_line_end(marks.bytes, reader.header_end);
    }
    header_known = true;
  };
  long long record_begin = -1;
  int cut = 0;
  marks.kept_end = static_cast<long long>(marks.bytes.size());
  adif_record record;
  for (;;) {
    adif_item item = adif_read(reader, record);
    know_header();
    if (item == adif_item::end) {
      break;
    }
    long long record_end = past_line_end(marks.bytes, adif_position(reader));
    if (record_begin < 0) {
      record_begin = marks.header_end;
    }
    if (item == adif_item::broken && is_cut_at_end(marks.bytes, record_end)) {
      cut = 1;
      marks.kept_end = record_begin;
      break;
    }
    mark_record place{record_begin, record_end};
    record_begin = record_end;
    contact_mark mark{};
    mark.date = adif_date_value(record.qso_date, latest_date);
    int number = state_number(record.state);
    if (item == adif_item::broken || record.call[0] == 0 || mark.date < 0 || number < 0 ||
        current_slot_of_number(registry, number) < 0) {
      marks.broken += item == adif_item::broken ? 0 : 1;
      continue;
    }
    if (marks.marks.size() >= MAX_MARKS) {
      marks.left_out++;
      continue;
    }
    copy_bounded_upper(mark.call, sizeof mark.call, record.call);
    copy_bounded_upper(mark.mode, sizeof mark.mode, record.mode);
    mark.time = adif_time_value(record.time_on);
    mark.seconds = adif_time_seconds(record.time_on);
    mark.number = static_cast<int16_t>(number);
    mark.band = static_cast<int8_t>(adif_band_of(record));
    mark.record = static_cast<int32_t>(marks.records.size());
    marks.records.push_back(place);
    marks.marks.push_back(mark);
  }
  marks.broken += reader.broken_records - cut;
  // Bytes that hold neither a record nor a header's end are no ADIF: a file of the user's own
  // under this name, which is not written over.
  if (reader.record_number == 0 && !reader.header_ended && reader.file_size != 0) {
    marks.unreadable = true;
  }
  // Marks of the same contact stay in the order of the file: the last counts.
  std::stable_sort(marks.marks.begin(), marks.marks.end(), mark_before);
  return static_cast<int>(marks.marks.size());
}

bool can_rewrite(const mark_set& marks) {
  return !marks.unreadable && marks.broken == 0 && marks.left_out == 0;
}

bool mark_matches(const log_book& book, const contact_mark& mark, const unplaced_contact& contact) {
  return contact.date == mark.date && contact.band == mark.band &&
         same_minute(contact.time, mark.time) &&
         same_mode(mode_of(book, contact.mode), mark.mode) &&
         strcmp(text_of(book, contact.call), mark.call) == 0;
}

namespace {

// What the logs alone left of the book, for apply_marks_again to return to.
void take_unmarked(log_book& book) {
  log_book::unmarked_state& state = book.unmarked;
  if (state.taken) {
    return;
  }
  state.taken = true;
  state.contacts = book.contacts.size();
  state.records = book.records;
  state.in_finland = book.in_finland;
  state.identified = book.identified;
  state.confirmations_from_logs = book.confirmations_from_logs;
  state.unplaced_flags.reserve(book.unplaced.size());
  for (const unplaced_contact& contact : book.unplaced) {
    state.unplaced_flags.push_back(contact.flags);
  }
}

// Gives the marks' municipalities to their contacts without one, the marks in their order,
// of which the last of one contact counts. Returns the marks that are no contact without
// municipality of the book: only they can be contacts the logs do not hold.
std::vector<const contact_mark*> place_marks(log_book& book, const municipality_register& registry,
                                             const std::vector<contact_mark>& marks) {
  take_unmarked(book);
  std::vector<placement> placements;
  std::vector<const contact_mark*> unmatched;
  for (size_t m = 0; m < marks.size(); m++) {
    const contact_mark& mark = marks[m];
    if (m + 1 < marks.size() && compare_marks(mark, marks[m + 1]) == 0) {
      continue;
    }
    auto first = std::lower_bound(book.unplaced.begin(), book.unplaced.end(), mark,
                                  [&book](const unplaced_contact& contact, const contact_mark& m) {
                                    return compare_to_unplaced(book, contact, m) < 0;
                                  });
    bool known = false;
    int slot = current_slot_of_number(registry, mark.number);
    for (auto it = first; it != book.unplaced.end() && compare_to_unplaced(book, *it, mark) == 0;
         ++it) {
      if (!mark_matches(book, mark, *it)) {
        continue;
      }
      known = true;
      if (lacks_municipality(*it) && slot >= 0) {
        placements.push_back(
            {static_cast<int32_t>(it - book.unplaced.begin()), static_cast<int16_t>(slot)});
      }
    }
    if (!known) {
      unmatched.push_back(&mark);
    }
  }
  // A contact that two marks match (one without a time) takes the first.
  std::stable_sort(placements.begin(), placements.end(),
                   [](const placement& a, const placement& b) { return a.unplaced < b.unplaced; });
  placements.erase(
      std::unique(placements.begin(), placements.end(),
                  [](const placement& a, const placement& b) { return a.unplaced == b.unplaced; }),
      placements.end());
  for (size_t i = 0; i < placements.size();) {
    const unplaced_contact& leader = book.unplaced[placements[i].unplaced];
    size_t next = i + 1;
    auto same_key = [&book, &leader](const unplaced_contact& other) {
      return compare_call_date_band(text_of(book, other.call), other.date, other.band,
                                    text_of(book, leader.call), leader.date, leader.band) == 0;
    };
    while (next < placements.size() && same_key(book.unplaced[placements[next].unplaced])) {
      next++;
    }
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
  return unmatched;
}

// Counts in the book the marks that no contact with a municipality is either, and names the
// first of them: one pass through the contacts, made only where a mark is no contact without
// one, which the file seldom holds.
void count_unknown(log_book& book, std::vector<const contact_mark*> marks) {
  book.unknown_marks = 0;
  book.unknown_mark_list.clear();
  if (marks.empty()) {
    return;
  }
  auto by_call_and_date = [](const contact_mark* a, const contact_mark* b) {
    return compare_call_date_band(a->call, a->date, 0, b->call, b->date, 0) < 0;
  };
  std::sort(marks.begin(), marks.end(), by_call_and_date);
  std::vector<bool> found(marks.size(), false);
  for (const log_contact& contact : book.contacts) {
    const char* call = text_of(book, contact.call);
    auto first = std::lower_bound(marks.begin(), marks.end(), contact,
                                  [&call](const contact_mark* mark, const log_contact& wanted) {
                                    return compare_call_date_band(mark->call, mark->date, 0, call,
                                                                  wanted.date, 0) < 0;
                                  });
    for (auto it = first;
         it != marks.end() && (*it)->date == contact.date && strcmp((*it)->call, call) == 0; ++it) {
      if (contact.band == (*it)->band && same_minute(contact.time, (*it)->time) &&
          same_mode(mode_of(book, contact.mode), (*it)->mode)) {
        found[static_cast<size_t>(it - marks.begin())] = true;
      }
    }
  }
  for (size_t i = 0; i < marks.size(); i++) {
    if (found[i]) {
      continue;
    }
    book.unknown_marks++;
    if (book.unknown_mark_list.size() < MAX_NAMED_PROBLEMS) {
      unknown_mark& named = book.unknown_mark_list.emplace_back();
      copy_bounded(named.call, sizeof named.call, marks[i]->call);
      named.date = marks[i]->date;
      named.band = marks[i]->band;
    }
  }
}

}  // namespace

void apply_marks(log_book& book, const municipality_register& registry, const mark_set& marks) {
  count_unknown(book, place_marks(book, registry, marks.marks));
}

void apply_given_marks(log_book& book, const municipality_register& registry,
                       std::vector<contact_mark> given) {
  std::stable_sort(given.begin(), given.end(), mark_before);
  place_marks(book, registry, given);
}

void apply_marks_again(log_book& book, const municipality_register& registry,
                       const mark_set& marks) {
  const log_book::unmarked_state& state = book.unmarked;
  if (state.taken && state.unplaced_flags.size() == book.unplaced.size()) {
    book.contacts.resize(state.contacts);
    book.records = state.records;
    book.in_finland = state.in_finland;
    book.identified = state.identified;
    book.confirmations_from_logs = state.confirmations_from_logs;
    for (size_t i = 0; i < book.unplaced.size(); i++) {
      book.unplaced[i].flags = state.unplaced_flags[i];
    }
  }
  apply_marks(book, registry, marks);
}

contact_mark mark_of(const log_book& book, const unplaced_contact& contact, int number) {
  contact_mark mark{};
  copy_bounded(mark.call, sizeof mark.call, text_of(book, contact.call));
  copy_bounded(mark.mode, sizeof mark.mode, mode_of(book, contact.mode));
  mark.date = contact.date;
  mark.record = -1;
  mark.time = contact.time;
  mark.number = static_cast<int16_t>(number);
  mark.band = contact.band;
  mark.seconds = contact.seconds;
  mark.given = true;
  return mark;
}

std::vector<size_t> contacts_alike(const log_book& book, size_t contact) {
  const unplaced_contact& given = book.unplaced[contact];
  contact_mark mark = mark_of(book, given, 0);
  // The book's contacts without municipality are in the order of call, date and band.
  size_t begin = contact;
  while (begin > 0 && compare_to_unplaced(book, book.unplaced[begin - 1], mark) == 0) {
    begin--;
  }
  std::vector<size_t> alike;
  for (size_t i = begin;
       i < book.unplaced.size() && compare_to_unplaced(book, book.unplaced[i], mark) == 0; i++) {
    if (i != contact && lacks_municipality(book.unplaced[i]) &&
        mark_matches(book, mark, book.unplaced[i])) {
      alike.push_back(i);
    }
  }
  return alike;
}

int marks_to_add(const mark_set& marks, const std::vector<contact_mark>& added) {
  std::vector<contact_mark> wanted = added;
  std::sort(wanted.begin(), wanted.end(), mark_before);
  int count = 0;
  for (size_t i = 0; i < wanted.size(); i++) {
    if (i > 0 && compare_marks(wanted[i - 1], wanted[i]) == 0) {
      continue;
    }
    count +=
        std::binary_search(marks.marks.begin(), marks.marks.end(), wanted[i], mark_before) ? 0 : 1;
  }
  return count;
}

bool add_mark(mark_set& marks, const contact_mark& mark) {
  auto [first, last] = std::equal_range(marks.marks.begin(), marks.marks.end(), mark, mark_before);
  if (first != last) {
    *first = mark;
    marks.marks.erase(first + 1, last);
    return true;
  }
  if (marks.marks.size() >= MAX_MARKS) {
    return false;
  }
  marks.marks.insert(first, mark);
  return true;
}

bool add_mark(mark_set& marks, const log_book& book, const unplaced_contact& contact, int number) {
  return add_mark(marks, mark_of(book, contact, number));
}

int keep_given_marks(mark_set& marks, const mark_set& given) {
  int added = 0;
  for (const contact_mark& mark : given.marks) {
    if (!mark.given) {
      continue;
    }
    auto [first, last] =
        std::equal_range(marks.marks.begin(), marks.marks.end(), mark, mark_before);
    if (first != last && (last - 1)->number == mark.number) {
      (last - 1)->given = true;  // there already, and the user's too
      continue;
    }
    contact_mark anew = mark;
    anew.record = -1;
    added += add_mark(marks, anew) ? 1 : 0;
  }
  return added;
}
