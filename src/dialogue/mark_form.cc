#include "dialogue/mark_form.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <type_traits>
#include <vector>

#include "console/console.h"
#include "data/name_search.h"
#include "data/successors.h"
#include "dialogue/destination.h"
#include "dialogue/feedback.h"
#include "log/bands.h"
#include "log/marks.h"
#include "report/paged_output.h"
#include "text/ascii.h"
#include "text/cp437.h"

#ifndef KUNNAT_VERSION
#define KUNNAT_VERSION "?"
#endif

namespace {

const char MARKS_FILE[] = "MERKITYT.ADI";
// The contacts of a call shown on its screen; the others are counted.
const int SHOWN_CONTACTS = 12;
const int ANSWER_MAX = 40;
const int LINE_WIDTH = 79;
// A QTH's words that are tried as a name together ("Koski Tl").
const int MOST_WORDS_IN_NAME = 3;

// The contacts of one call that lack a municipality: a range of the book's contacts without
// one, which are in the order of their calls.
struct call_to_mark {
  size_t first;
  size_t end;
  int count;
  bool confirmed;
};

// Only a call of printable ASCII can go into the file, as ADIF wants it.
bool is_markable_call(const char* call) {
  if (call[0] == 0) {
    return false;
  }
  for (const char* c = call; *c != 0; c++) {
    if (*c <= 0x20 || *c > 0x7E) {
      return false;
    }
  }
  return true;
}

// First the calls with a confirmed contact, which count as soon as they have a municipality,
// then the calls of the most contacts.
std::vector<call_to_mark> calls_to_mark(const log_book& book) {
  std::vector<call_to_mark> calls;
  for (size_t i = 0; i < book.unplaced.size();) {
    const char* call = text_of(book, book.unplaced[i].call);
    call_to_mark entry{i, i, 0, false};
    for (; entry.end < book.unplaced.size() &&
           strcmp(text_of(book, book.unplaced[entry.end].call), call) == 0;
         entry.end++) {
      const unplaced_contact& contact = book.unplaced[entry.end];
      if (lacks_municipality(contact)) {
        entry.count++;
        entry.confirmed = entry.confirmed || (contact.flags & CONTACT_CONFIRMED) != 0;
      }
    }
    if (entry.count > 0 && is_markable_call(call)) {
      calls.push_back(entry);
    }
    i = entry.end;
  }
  std::stable_sort(calls.begin(), calls.end(), [](const call_to_mark& a, const call_to_mark& b) {
    if (a.confirmed != b.confirmed) {
      return a.confirmed;
    }
    return a.count > b.count;  // the order of the calls stays among equals
  });
  return calls;
}

// "206 Helsinki", or a former municipality with what it counts as: "125 Huopalahti > 206
// Helsinki".
void describe_number(const municipality_register& registry, int number, char* text,
                     size_t capacity) {
  int entry = find_entry(registry, number);
  int current = current_slot_of_number(registry, number);
  text[0] = 0;
  if (entry < 0 || current < 0) {
    return;
  }
  const municipality& named = registry.municipalities[entry];
  const municipality& counted = registry.municipalities[current];
  if (entry == current) {
    snprintf(text, capacity, "%03d %s", named.number, named.name);
  } else {
    snprintf(text, capacity, "%03d %s > %03d %s", named.number, named.name, counted.number,
             counted.name);
  }
  make_showable(text);
}

enum class proposal_source { none, logs, marks, qth };

struct proposal {
  proposal_source source;
  int number;
  int count;           // the call's other contacts that give it (logs)
  int32_t first_date;  // the first and last of them
  int32_t last_date;
  char qth[ADIF_QTH_CAPACITY];  // the QTH that names it (qth)
};

// M's state through one visit: the calls to go through, the book's contacts by call for the
// proposals, and the last answer, which P takes back.
struct marking {
  std::vector<call_to_mark> calls;
  std::vector<int32_t> by_call;  // contacts with a municipality of the logs, by call and date
  bool has_last;
  size_t last_call;  // where among calls the last answer was given
  char last_text[2 * LINE_WIDTH];
  std::vector<contact_mark> last_marks;
};

// A day's number, for how far apart two dates are.
long days_of(int32_t date) {
  long year = date / 10000;
  long month = date / 100 % 100;
  long day = date % 100;
  year -= month <= 2 ? 1 : 0;
  long era = (year >= 0 ? year : year - 399) / 400;
  long of_era = year - era * 400;
  long of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  long of_era_days = of_era * 365 + of_era / 4 - of_era / 100 + of_year;
  return era * 146097 + of_era_days;
}

std::vector<int32_t> contacts_by_call(const log_book& book) {
  std::vector<int32_t> order;
  for (size_t i = 0; i < book.contacts.size(); i++) {
    const log_contact& contact = book.contacts[i];
    if ((contact.flags & (CONTACT_DUPLICATE | CONTACT_MARKED)) == 0 && contact.slot >= 0) {
      order.push_back(static_cast<int32_t>(i));
    }
  }
  std::sort(order.begin(), order.end(), [&book](int32_t a, int32_t b) {
    const log_contact& x = book.contacts[a];
    const log_contact& y = book.contacts[b];
    int by_call = x.call == y.call ? 0 : strcmp(text_of(book, x.call), text_of(book, y.call));
    return by_call != 0 ? by_call < 0 : x.date < y.date;
  });
  return order;
}

// The municipality that the logs give the call in the other contact nearest in time to these
// dates (a station moves), of equally near ones the most frequent; with how many of the
// call's contacts give it, and when.
bool propose_from_logs(const program_data& data, const marking& m, const char* call,
                       const std::vector<int32_t>& dates, proposal& found) {
  const log_book& book = data.book;
  auto [first, last] = std::equal_range(
      m.by_call.begin(), m.by_call.end(), call, [&book](const auto& a, const auto& b) {
        auto text = [&book](const auto& x) -> const char* {
          if constexpr (std::is_same_v<std::decay_t<decltype(x)>, int32_t>) {
            return text_of(book, book.contacts[x].call);
          } else {
            return x;
          }
        };
        return strcmp(text(a), text(b)) < 0;
      });
  if (first == last) {
    return false;
  }
  std::vector<int> counts(MAX_MUNICIPALITIES, 0);
  for (auto it = first; it != last; ++it) {
    counts[book.contacts[*it].slot]++;
  }
  int best = -1;
  long best_apart = 0;
  for (auto it = first; it != last; ++it) {
    const log_contact& contact = book.contacts[*it];
    long apart = -1;
    for (int32_t date : dates) {
      long between = date > 0 && contact.date > 0 ? std::labs(days_of(date) - days_of(contact.date))
                                                  : 1000000L;  // a date not known is far from all
      apart = apart < 0 ? between : std::min(apart, between);
    }
    if (best < 0 || apart < best_apart ||
        (apart == best_apart && counts[contact.slot] > counts[best])) {
      best = contact.slot;
      best_apart = apart;
    }
  }
  found.source = proposal_source::logs;
  found.number = data.registry.municipalities[best].number;
  found.count = counts[best];
  found.first_date = 0;
  found.last_date = 0;
  for (auto it = first; it != last; ++it) {
    const log_contact& contact = book.contacts[*it];
    if (contact.slot == best && contact.date > 0) {
      found.first_date = found.first_date == 0 ? contact.date : found.first_date;
      found.last_date = contact.date;
    }
  }
  return true;
}

// The municipality given to the call before, the most often given.
bool propose_from_marks(const program_data& data, const char* call, proposal& found) {
  std::vector<int> counts(MUNICIPALITY_NUMBERS, 0);
  int best = -1;
  for (const contact_mark& mark : data.marks.marks) {
    if (strcmp(mark.call, call) != 0 || mark.number < 0 || mark.number >= MUNICIPALITY_NUMBERS) {
      continue;
    }
    int count = ++counts[mark.number];
    if (best < 0 || count > counts[best]) {
      best = mark.number;
    }
  }
  if (best < 0 || current_slot_of_number(data.registry, best) < 0) {
    return false;
  }
  found.source = proposal_source::marks;
  found.number = best;
  return true;
}

bool is_word_letter(char c) {
  char upper = ascii_upper(c);
  return c == '-' || static_cast<unsigned char>(c) >= 0x80 || (upper >= 'A' && upper <= 'Z');
}

// A municipality that a word of a QTH names, or a few words together ("Espoo, Finland",
// "Helsinki KP20", "Koski Tl").
bool propose_from_qth(const program_data& data, const char* qth, proposal& found) {
  struct word {
    size_t begin;
    size_t end;
  };
  std::vector<word> words;
  size_t length = strlen(qth);
  for (size_t i = 0; i < length;) {
    if (!is_word_letter(qth[i])) {
      i++;
      continue;
    }
    size_t end = i;
    while (end < length && is_word_letter(qth[end])) {
      end++;
    }
    words.push_back({i, end});
    i = end;
  }
  for (size_t first = 0; first < words.size(); first++) {
    for (int many = MOST_WORDS_IN_NAME; many >= 1; many--) {
      size_t last = first + static_cast<size_t>(many) - 1;
      if (last >= words.size()) {
        continue;
      }
      // The words as one name, one space between each two.
      std::string name;
      for (size_t w = first; w <= last; w++) {
        name += w == first ? "" : " ";
        name.append(qth + words[w].begin, words[w].end - words[w].begin);
      }
      // A former municipality's name proposes its own number, as the card gives it; it counts
      // as the one it went into all the same.
      int entry = entry_of_name(data.registry, name.c_str());
      if (entry >= 0 && current_slot_of_entry(data.registry, entry) >= 0) {
        found.source = proposal_source::qth;
        found.number = data.registry.municipalities[entry].number;
        copy_bounded(found.qth, sizeof found.qth, qth);
        return true;
      }
    }
  }
  return false;
}

// What is proposed for the contacts first to end of the book's contacts without
// municipality: what the logs give the call nearest in time, what was given to it before,
// what a QTH names.
proposal propose(const program_data& data, const marking& m, size_t first, size_t end) {
  const log_book& book = data.book;
  const char* call = text_of(book, book.unplaced[first].call);
  proposal found{};
  std::vector<int32_t> dates;
  for (size_t i = first; i < end; i++) {
    if (lacks_municipality(book.unplaced[i])) {
      dates.push_back(book.unplaced[i].date);
    }
  }
  if (propose_from_logs(data, m, call, dates, found) || propose_from_marks(data, call, found)) {
    return found;
  }
  for (size_t i = first; i < end; i++) {
    const unplaced_contact& contact = book.unplaced[i];
    if (lacks_municipality(contact) && propose_from_qth(data, text_of(book, contact.qth), found)) {
      return found;
    }
  }
  return found;
}

// "206 Helsinki: 7 yhteytt\x84 2005-2011": the proposal and why, for one line.
void proposal_text(const program_data& data, const proposal& found, char* text, size_t capacity) {
  char named[2 * (MAX_NAME_LENGTH + 8)];
  describe_number(data.registry, found.number, named, sizeof named);
  if (found.source == proposal_source::logs) {
    char years[16] = "";
    int from = found.first_date / 10000;
    int to = found.last_date / 10000;
    if (from > 0) {
      snprintf(years, sizeof years, from == to ? " %d" : " %d-%d", from, to);
    }
    snprintf(text, capacity, "%s: %d %s%s", named, found.count,
             word_for(found.count, "yhteys", "yhteytt\x84"), years);
  } else if (found.source == proposal_source::marks) {
    snprintf(text, capacity, "%s (annettu aiemmin)", named);
  } else {
    snprintf(text, capacity, "%s (QTH %s)", named, found.qth);
  }
  make_showable(text);
}

void show_proposal(console& con, const program_data& data, const proposal& found) {
  if (found.source == proposal_source::none) {
    return;
  }
  char text[2 * LINE_WIDTH + ADIF_QTH_CAPACITY];
  proposal_text(data, found, text, sizeof text);
  con.print("Ehdotus: %.*s\r\n", LINE_WIDTH - 9, text);
}

// "5.1.2024 12:30 20m CW kuitattu QTH Espoo, Finland lokaattori KP20".
void show_contact(console& con, const log_book& book, const unplaced_contact& contact) {
  char date[16] = "?";
  if (contact.date > 0) {
    format_log_date(contact.date, date, sizeof date);
  }
  char time[16] = "--:--";
  if (contact.time != NO_TIME) {
    snprintf(time, sizeof time, "%02d:%02d", contact.time / 60, contact.time % 60);
  }
  const char* mode = mode_of(book, contact.mode);
  const char* qth = text_of(book, contact.qth);
  const char* grid = text_of(book, contact.grid);
  char text[LINE_WIDTH + 1];
  snprintf(text, sizeof text, "  %s %s %s %s%s%s%s%s%s", date, time,
           contact.band != BAND_UNKNOWN ? band_name(contact.band) : "?", mode[0] != 0 ? mode : "?",
           (contact.flags & CONTACT_CONFIRMED) != 0 ? " kuitattu" : "", qth[0] != 0 ? " QTH " : "",
           qth, grid[0] != 0 ? " lokaattori " : "", grid);
  make_showable(text);
  con.print("%s\r\n", text);
  // Who was at the other end and where, as the log has it, on a line of its own.
  const char* name = text_of(book, contact.name);
  const char* address = text_of(book, contact.address);
  if (name[0] != 0 || address[0] != 0) {
    snprintf(text, sizeof text, "    %s%s%s%s%s", name[0] != 0 ? "nimi " : "", name,
             name[0] != 0 && address[0] != 0 ? ", " : "", address[0] != 0 ? "osoite " : "",
             address);
    make_showable(text);
    con.print("%s\r\n", text);
  }
}

enum class answer_kind { number, skip, one_by_one, quit, accept_all, undo, list };

struct answer {
  answer_kind kind;
  int number;
};

// The keys the prompt takes, on lines of the screen's width, and the prompt.
void show_keys(console& con, bool proposed, bool whole_call, bool undo) {
  const char* keys[8];
  int count = 0;
  if (proposed) {
    keys[count++] = "Enter = ehdotus";
  }
  keys[count++] = "- = ohita";
  if (whole_call) {
    keys[count++] = "Y = yhteys kerrallaan";
    keys[count++] = "H = hyv\x84ksy kaikki ehdotukset";
    if (undo) {
      keys[count++] = "P = peru edellinen";
    }
    keys[count++] = "L = luettelo merkinn\x94ist\x84";
  }
  keys[count++] = "Esc = lopeta";
  int used = 0;
  for (int i = 0; i < count; i++) {
    int width = static_cast<int>(strlen(keys[i]));
    if (used > 0 && used + 2 + width + 1 > LINE_WIDTH) {
      con.print(",\r\n");
      used = 0;
    } else if (used > 0) {
      con.print(", ");
      used += 2;
    }
    con.print("%s", keys[i]);
    used += width;
  }
  con.print("\r\nKunnan numero tai nimi: ");
}

// Asks until the answer is one the register knows, Enter with a proposal, -, a letter of the
// keys where allowed, or the end (Esc, the end of the input).
answer ask(console& con, const program_data& data, const proposal& found, bool whole_call,
           bool undo) {
  for (;;) {
    show_keys(con, found.source != proposal_source::none, whole_call, undo);
    char typed[ANSWER_MAX + 1];
    if (con.read_edited_line(typed, ANSWER_MAX) < 0) {
      return {answer_kind::quit, -1};
    }
    con.print("\r\n");
    // Spaces around the answer are no part of it.
    char* start = typed;
    while (*start == ' ') {
      start++;
    }
    size_t length = strlen(start);
    while (length > 0 && start[length - 1] == ' ') {
      start[--length] = 0;
    }
    // No municipality's name is one letter: a letter alone is a key.
    char key = length == 1 ? ascii_upper(start[0]) : 0;
    char refusal[ANSWER_REFUSAL_CAPACITY] = "";
    if (length == 0) {
      if (found.source != proposal_source::none) {
        return {answer_kind::number, found.number};
      }
      copy_bounded(refusal, sizeof refusal, "Ehdotusta ei ole: anna kunnan numero tai nimi!");
    } else if (key == '-') {
      return {answer_kind::skip, -1};
    } else if (whole_call && key == 'Y') {
      return {answer_kind::one_by_one, -1};
    } else if (whole_call && key == 'H') {
      return {answer_kind::accept_all, -1};
    } else if (whole_call && undo && key == 'P') {
      return {answer_kind::undo, -1};
    } else if (whole_call && key == 'L') {
      return {answer_kind::list, -1};
    } else {
      int number = municipality_of_answer(data.registry, start, refusal, sizeof refusal);
      if (number >= 0) {
        return {answer_kind::number, number};
      }
    }
    message_and_wait(con, refusal);
    con.print("\r\n");
  }
}

// What the program finds of MERKITYT.ADI, with the file's stamp as read.
enum class marks_file { absent, unopenable, read, read_failed };

marks_file read_marks_file(console& con, const program_data& data, mark_set& marks,
                           file_stamp& stamp) {
  marks = mark_set{};
  FILE* file = con.open_data_file(MARKS_FILE);
  if (file == nullptr) {
    stamp = con.stamp_of_data_file(MARKS_FILE);
    // A FIFO, a directory, a dangling link, a file that may not be read: kept as it is.
    marks.unreadable = con.output_exists(MARKS_FILE);
    return marks.unreadable ? marks_file::unopenable : marks_file::absent;
  }
  // The stream's own stamp: the file read, even if another program replaced it meanwhile.
  if (!con.stamp_of(file, stamp)) {
    stamp = con.stamp_of_data_file(MARKS_FILE);
  }
  read_marks(marks, data.registry, file, data.book.latest_date);
  bool failed = ferror(file) != 0;
  marks.unreadable = marks.unreadable || failed;
  fclose(file);
  return failed ? marks_file::read_failed : marks_file::read;
}

// Why the marks cannot be written into the file, or null.
const char* refusal_to_write(const mark_set& marks) {
  if (marks.too_long) {
    return "MERKITYT.ADI on liian pitk\x84: en kirjoita sen p\x84\x84lle, merkinn\x84t "
           "p\x84tev\x84t vain nyt!";
  }
  if (marks.left_out > 0) {
    return "MERKITYT.ADI:ss\x84 on liikaa merkint\x94j\x84: en kirjoita sen p\x84\x84lle, "
           "merkinn\x84t p\x84tev\x84t vain nyt!";
  }
  if (!can_rewrite(marks)) {
    return "MERKITYT.ADI ei ole ehj\x84: en kirjoita sen p\x84\x84lle, merkinn\x84t "
           "p\x84tev\x84t vain nyt!";
  }
  return nullptr;
}

// The file that another program has changed since it was read or written here is read again,
// and the answers of this run are added to what it holds now; false when it cannot be, and
// nothing is to be written.
bool take_others_changes(console& con, program_data& data) {
  file_stamp now = con.stamp_of_data_file(MARKS_FILE);
  if (now == data.marks_stamp) {
    return true;
  }
  mark_set fresh;
  file_stamp stamp{};
  read_marks_file(con, data, fresh, stamp);
  if (!can_rewrite(fresh)) {
    message_and_wait(con,
                     "MERKITYT.ADI on muuttunut, eik\x84 se ole ehj\x84: en kirjoita sen "
                     "p\x84\x84lle, merkinn\x84t p\x84tev\x84t vain nyt!");
    return false;
  }
  bool changed = fresh.bytes != data.marks.bytes;
  keep_given_marks(fresh, data.marks);
  data.marks = std::move(fresh);
  data.marks_stamp = stamp;
  data.book.broken_marks = data.marks.broken;
  apply_marks(data.book, data.registry, data.marks);
  if (changed) {
    char text[2 * LINE_WIDTH];
    int records = static_cast<int>(data.marks.records.size());
    snprintf(text, sizeof text, "MERKITYT.ADI oli muuttunut: luin sen uudelleen, %d %s.", records,
             word_for(records, "merkint\x84", "merkint\x84\x84"));
    message_and_wait(con, text);
  }
  return true;
}

// Whether the marks may be written into MERKITYT.ADI: never over a file that could not be
// read, nor over a change that another program made since.
bool ready_to_write(console& con, program_data& data) {
  if (!take_others_changes(con, data)) {
    return false;
  }
  const char* refusal = refusal_to_write(data.marks);
  if (refusal != nullptr) {
    message_and_wait(con, refusal);
    return false;
  }
  return true;
}

// Tells what a write of MERKITYT.ADI gave; true when the file holds what was written.
bool written(console& con, program_data& data, save_result result) {
  switch (result) {
    case save_result::saved:
      data.marks_stamp = con.stamp_of_data_file(MARKS_FILE);
      return true;
    case save_result::not_a_regular_file:
      message_and_wait(con,
                       "MERKITYT.ADI ei ole tavallinen tiedosto: en kirjoita sen p\x84\x84lle!");
      break;
    case save_result::failed:
      message_and_wait(con, "Tiedoston MERKITYT.ADI kirjoittaminen ei onnistunut!");
      break;
  }
  return false;
}

// Writes the file whole through the safe replace, the set then being what it holds.
void write_whole(console& con, program_data& data) {
  mark_set next = marks_as_written(data.marks, KUNNAT_VERSION, std::time(nullptr));
  if (written(con, data, con.save_file(MARKS_FILE, next.bytes.data(), next.bytes.size()))) {
    data.marks = std::move(next);
  }
}

// Writes MERKITYT.ADI whole: after a mark was changed or removed.
void save_marks(console& con, program_data& data) {
  if (ready_to_write(con, data)) {
    write_whole(con, data);
  }
}

// Keeps the marks given anew in MERKITYT.ADI at once: added at its end and synced, in a time
// that does not grow with the answers before; written whole where there is no file to add
// to yet, or it ends in a record cut short.
void save_answer(console& con, program_data& data) {
  if (!ready_to_write(con, data)) {
    return;
  }
  if (!can_append(data.marks)) {
    write_whole(con, data);
    return;
  }
  std::string text = marks_to_append(data.marks);
  if (!text.empty() && written(con, data, con.append_file(MARKS_FILE, text.data(), text.size()))) {
    take_appended(data.marks, text);
  }
}

// Keeps the marks of an answer (one or several calls') and counts them at once, or where
// deferred is given once the call is done: false when the set has no room for them, and
// nothing is kept.
bool keep_marks(console& con, program_data& data, const std::vector<contact_mark>& added,
                std::vector<contact_mark>* deferred = nullptr) {
  if (data.marks.marks.size() + static_cast<size_t>(marks_to_add(data.marks, added)) >
      static_cast<size_t>(MAX_MARKS)) {
    message_and_wait(con, "Merkint\x94j\x84 on jo liikaa!");
    return false;
  }
  for (const contact_mark& mark : added) {
    add_mark(data.marks, mark);
  }
  save_answer(con, data);
  if (deferred != nullptr) {
    deferred->insert(deferred->end(), added.begin(), added.end());
  } else {
    // What was answered counts at once, in W and A.
    apply_given_marks(data.book, data.registry, added);
  }
  return true;
}

// Notes the answer for the next screen and for P.
void note_answer(const program_data& data, marking& m, size_t at, const char* call, int number,
                 std::vector<contact_mark> added) {
  char named[2 * (MAX_NAME_LENGTH + 8)];
  describe_number(data.registry, number, named, sizeof named);
  int count = static_cast<int>(added.size());
  snprintf(m.last_text, sizeof m.last_text, "Edellinen: %s = %s, %d %s", call, named, count,
           word_for(count, "yhteys", "yhteytt\x84"));
  make_showable(m.last_text);
  m.has_last = true;
  m.last_call = at;
  m.last_marks = std::move(added);
}

// Gives the contacts (places among the book's contacts without municipality) that lack one
// this number, and keeps it; alike are those that the file cannot tell from the first, which
// get it too; deferred as keep_marks takes it. False when the answer was not taken.
bool give(console& con, program_data& data, marking& m, size_t at,
          const std::vector<size_t>& contacts, const std::vector<size_t>& alike, int number,
          std::vector<contact_mark>* deferred = nullptr) {
  const log_book& book = data.book;
  std::vector<contact_mark> added;
  for (const std::vector<size_t>* list : {&contacts, &alike}) {
    for (size_t i : *list) {
      if (lacks_municipality(book.unplaced[i])) {
        added.push_back(mark_of(book, book.unplaced[i], number));
      }
    }
  }
  // Refused before the answer is shown as taken: none of it would be.
  if (data.marks.marks.size() + static_cast<size_t>(marks_to_add(data.marks, added)) >
      static_cast<size_t>(MAX_MARKS)) {
    message_and_wait(con, "Merkint\x94j\x84 on jo liikaa!");
    return false;
  }
  char named[2 * (MAX_NAME_LENGTH + 8)];
  describe_number(data.registry, number, named, sizeof named);
  con.print("  = %s\r\n", named);
  if (!alike.empty()) {
    con.print(alike.size() == 1 ? "  My\x94s t\x84m\x84 yhteys sai sen, koska MERKITYT.ADI ei "
                                  "erota niit\x84:\r\n"
                                : "  My\x94s n\x84m\x84 yhteydet saivat sen, koska MERKITYT.ADI "
                                  "ei erota niit\x84:\r\n");
    for (size_t i : alike) {
      show_contact(con, book, book.unplaced[i]);
    }
  }
  const char* call = text_of(book, book.unplaced[contacts.front()].call);
  note_answer(data, m, at, call, number, added);
  keep_marks(con, data, added, deferred);
  return true;
}

// The contacts of one call, answered one at a time. False when the user ended M.
bool mark_one_by_one(console& con, program_data& data, marking& m, size_t at) {
  const call_to_mark& entry = m.calls[at];
  const log_book& book = data.book;
  const char* call = text_of(book, book.unplaced[entry.first].call);
  // The contacts answered here: their marks count once the call is done, as its other
  // contacts of the same day and band would be covered by them.
  std::vector<bool> answered(entry.end - entry.first, false);
  std::vector<contact_mark> given_here;
  struct apply_at_end {
    program_data& data;
    std::vector<contact_mark>& marks;
    ~apply_at_end() { apply_given_marks(data.book, data.registry, marks); }
  } apply{data, given_here};
  for (size_t i = entry.first; i < entry.end; i++) {
    if (!lacks_municipality(book.unplaced[i]) || answered[i - entry.first]) {
      continue;
    }
    con.print("\r\n%s:\r\n", call);
    show_contact(con, book, book.unplaced[i]);
    proposal found{};
    if (!propose_from_logs(data, m, call, {book.unplaced[i].date}, found) &&
        !propose_from_marks(data, call, found)) {
      propose_from_qth(data, text_of(book, book.unplaced[i].qth), found);
    }
    show_proposal(con, data, found);
    answer given = ask(con, data, found, false, false);
    if (given.kind == answer_kind::quit) {
      return false;
    }
    if (given.kind != answer_kind::number) {
      continue;
    }
    std::vector<size_t> alike;
    for (size_t other : contacts_alike(book, i)) {
      if (!answered[other - entry.first]) {
        alike.push_back(other);
      }
    }
    if (give(con, data, m, at, {i}, alike, given.number, &given_here)) {
      answered[i - entry.first] = true;
      for (size_t other : alike) {
        answered[other - entry.first] = true;
      }
    }
  }
  return true;
}

int lacking_of(const log_book& book, const call_to_mark& entry) {
  int lacking = 0;
  for (size_t i = entry.first; i < entry.end; i++) {
    lacking += lacks_municipality(book.unplaced[i]) ? 1 : 0;
  }
  return lacking;
}

// H: every proposal of the calls from `from` on, listed and accepted at once with K. The
// calls without one are left for the screens after.
void accept_all(console& con, program_data& data, marking& m, size_t from) {
  const log_book& book = data.book;
  struct accepted {
    size_t at;
    proposal found;
    int contacts;
  };
  std::vector<accepted> list;
  int contacts = 0;
  for (size_t at = from; at < m.calls.size(); at++) {
    int lacking = lacking_of(book, m.calls[at]);
    if (lacking == 0) {
      continue;
    }
    proposal found = propose(data, m, m.calls[at].first, m.calls[at].end);
    if (found.source != proposal_source::none) {
      list.push_back({at, found, lacking});
      contacts += lacking;
    }
  }
  con.clear_screen();
  if (list.empty()) {
    message_and_wait(con, "Ehdotuksia ei ole.");
    return;
  }
  int calls = static_cast<int>(list.size());
  con.print("Ehdotus on %d tunnukselle, %d yhteydelle:\r\n\r\n", calls, contacts);
  const int PAGE = 18;
  for (size_t i = 0; i < list.size(); i++) {
    if (i > 0 && i % PAGE == 0) {
      con.print("Enter = lis\x84\x84, K = hyv\x84ksy kaikki, E = \x84l\x84 hyv\x84ksy: ");
      int key = read_answer(con, "\rKE", extended_key::is_no_answer);
      if (key == 'K') {
        break;
      }
      if (key != '\r') {
        return;
      }
      con.clear_screen();
    }
    char text[2 * LINE_WIDTH + ADIF_QTH_CAPACITY];
    proposal_text(data, list[i].found, text, sizeof text);
    char call[LOG_CALL_CAPACITY];
    copy_bounded(call, sizeof call, text_of(book, book.unplaced[m.calls[list[i].at].first].call));
    make_showable(call);
    char line[3 * LINE_WIDTH];
    snprintf(line, sizeof line, "  %-10s %3d  %s", call, list[i].contacts, text);
    con.print("%.*s\r\n", LINE_WIDTH, line);
    if (i + 1 == list.size()) {
      con.print("\r\nHyv\x84ksyt\x84\x84nk\x94 kaikki ehdotukset? K/E ");
      if (read_answer(con, "KE", extended_key::is_no_answer) != 'K') {
        return;
      }
    }
  }
  std::vector<contact_mark> added;
  for (const accepted& one : list) {
    const call_to_mark& entry = m.calls[one.at];
    for (size_t i = entry.first; i < entry.end; i++) {
      if (lacks_municipality(book.unplaced[i])) {
        added.push_back(mark_of(book, book.unplaced[i], one.found.number));
      }
    }
  }
  if (!keep_marks(con, data, added)) {
    return;
  }
  int count = static_cast<int>(added.size());
  snprintf(m.last_text, sizeof m.last_text, "Edellinen: %d %s hyv\x84ksytty, %d %s", calls,
           word_for(calls, "ehdotus", "ehdotusta"), count,
           word_for(count, "yhteys", "yhteytt\x84"));
  m.has_last = true;
  m.last_call = from;
  m.last_marks = std::move(added);
}

// P: the last answer taken back; its call is asked again.
void undo_last(console& con, program_data& data, marking& m) {
  remove_marks(data.marks, m.last_marks);
  m.has_last = false;
  m.last_marks.clear();
  save_marks(con, data);
  apply_marks_again(data.book, data.registry, data.marks);
}

// The marks of the file and of this run, by call: runs of one call's marks of one number.
struct mark_run {
  size_t first;
  size_t end;
};

std::vector<mark_run> runs_of(const mark_set& marks) {
  std::vector<mark_run> runs;
  for (size_t i = 0; i < marks.marks.size();) {
    size_t end = i + 1;
    while (end < marks.marks.size() && strcmp(marks.marks[end].call, marks.marks[i].call) == 0 &&
           marks.marks[end].number == marks.marks[i].number) {
      end++;
    }
    runs.push_back({i, end});
    i = end;
  }
  return runs;
}

void show_run(console& con, const program_data& data, int line, const mark_run& run) {
  const contact_mark& first = data.marks.marks[run.first];
  const contact_mark& last = data.marks.marks[run.end - 1];
  char from[16] = "?";
  char to[16] = "?";
  if (first.date > 0) {
    format_log_date(first.date, from, sizeof from);
  }
  if (last.date > 0) {
    format_log_date(last.date, to, sizeof to);
  }
  char dates[40];
  snprintf(dates, sizeof dates, run.end - run.first == 1 ? "%s" : "%s-%s", from, to);
  char named[2 * (MAX_NAME_LENGTH + 8)];
  describe_number(data.registry, first.number, named, sizeof named);
  int count = static_cast<int>(run.end - run.first);
  char text[3 * LINE_WIDTH];
  snprintf(text, sizeof text, "%4d %-10s %-21s %s (%d)", line, first.call, dates, named, count);
  make_showable(text);
  con.print("%.*s\r\n", LINE_WIDTH, text);
}

// L: the marks by call, a page at a time; a run of them is changed or removed by its line's
// number, and the file saved after each change. Returns whether any was made.
bool list_marks(console& con, program_data& data) {
  bool changed = false;
  const int PAGE = 16;
  size_t page = 0;
  for (;;) {
    std::vector<mark_run> runs = runs_of(data.marks);
    con.clear_screen();
    if (runs.empty()) {
      message_and_wait(con, "Merkint\x94j\x84 ei ole.");
      return changed;
    }
    if (page * PAGE >= runs.size()) {
      page = 0;
    }
    con.print("Merkinn\x84t tunnuksittain (%d), sivu %d/%d:\r\n\r\n",
              static_cast<int>(data.marks.marks.size()), static_cast<int>(page) + 1,
              static_cast<int>((runs.size() + PAGE - 1) / PAGE));
    for (size_t i = page * PAGE; i < runs.size() && i < (page + 1) * PAGE; i++) {
      show_run(con, data, static_cast<int>(i) + 1, runs[i]);
    }
    con.print("\r\nRivin numero = muuta tai poista, Enter = seuraava sivu, Esc = takaisin: ");
    char typed[ANSWER_MAX + 1];
    if (con.read_edited_line(typed, ANSWER_MAX) < 0) {
      return changed;
    }
    con.print("\r\n");
    if (typed[0] == 0) {
      page++;
      continue;
    }
    size_t digits = 0;
    size_t length = strlen(typed);
    int line = saturating_decimal(typed, length, 999999, &digits);
    if (digits != length || line < 1 || static_cast<size_t>(line) > runs.size()) {
      message_and_wait(con, "Anna rivin numero!");
      continue;
    }
    const mark_run run = runs[line - 1];
    show_run(con, data, line, run);
    for (;;) {
      con.print("Uusi kunta (numero tai nimi), - = poista, Esc = peru: ");
      if (con.read_edited_line(typed, ANSWER_MAX) < 0) {
        break;
      }
      con.print("\r\n");
      std::vector<contact_mark> removed(data.marks.marks.begin() + run.first,
                                        data.marks.marks.begin() + run.end);
      if (strcmp(typed, "-") == 0) {
        remove_marks(data.marks, removed);
      } else {
        char refusal[ANSWER_REFUSAL_CAPACITY];
        int number = municipality_of_answer(data.registry, typed, refusal, sizeof refusal);
        if (number < 0) {
          message_and_wait(con, refusal);
          con.print("\r\n");
          continue;
        }
        // Written anew: the file's record of it gives the old number.
        for (size_t i = run.first; i < run.end; i++) {
          contact_mark& mark = data.marks.marks[i];
          mark.number = static_cast<int16_t>(number);
          mark.record = -1;
          mark.given = true;
        }
      }
      save_marks(con, data);
      apply_marks_again(data.book, data.registry, data.marks);
      changed = true;
      break;
    }
  }
}

// One call's screen. Returns where to go on among the calls, or -1 when the user ended M.
long mark_call(console& con, program_data& data, marking& m, size_t at) {
  const call_to_mark& entry = m.calls[at];
  const log_book& book = data.book;
  const char* call = text_of(book, book.unplaced[entry.first].call);
  int lacking = lacking_of(book, entry);
  // Given meanwhile by another program's change of MERKITYT.ADI, read again at a save.
  if (lacking == 0) {
    return static_cast<long>(at) + 1;
  }
  con.clear_screen();
  con.print("Merkitse yhteyksien kunnat: tunnus %d/%d\r\n", static_cast<int>(at) + 1,
            static_cast<int>(m.calls.size()));
  if (m.has_last) {
    con.print("%.*s\r\n", LINE_WIDTH, m.last_text);
  }
  con.print("\r\n%s, %d %s ilman kuntaa:\r\n", call, lacking,
            lacking == 1 ? "yhteys" : "yhteytt\x84");
  int shown = 0;
  for (size_t i = entry.first; i < entry.end && shown < SHOWN_CONTACTS; i++) {
    if (lacks_municipality(book.unplaced[i])) {
      show_contact(con, book, book.unplaced[i]);
      shown++;
    }
  }
  if (lacking > shown) {
    con.print("  ja %d muuta\r\n", lacking - shown);
  }
  proposal found = propose(data, m, entry.first, entry.end);
  con.print("\r\n");
  show_proposal(con, data, found);
  answer given = ask(con, data, found, true, m.has_last);
  switch (given.kind) {
    case answer_kind::quit:
      return -1;
    case answer_kind::skip:
      break;
    case answer_kind::one_by_one:
      return mark_one_by_one(con, data, m, at) ? static_cast<long>(at) + 1 : -1;
    case answer_kind::accept_all:
      accept_all(con, data, m, at);
      return static_cast<long>(at);
    case answer_kind::undo: {
      size_t back = m.last_call;
      undo_last(con, data, m);
      return static_cast<long>(back);
    }
    case answer_kind::list:
      // A mark changed there may be the last answer's: P no longer knows what it was.
      if (list_marks(con, data)) {
        m.has_last = false;
        m.last_marks.clear();
      }
      return static_cast<long>(at);
    case answer_kind::number: {
      std::vector<size_t> contacts;
      for (size_t i = entry.first; i < entry.end; i++) {
        contacts.push_back(i);
      }
      give(con, data, m, at, contacts, {}, given.number);
      break;
    }
  }
  return static_cast<long>(at) + 1;
}

}  // namespace

void load_marks_file(console& con, program_data& data) {
  marks_file found = read_marks_file(con, data, data.marks, data.marks_stamp);
  if (found == marks_file::absent) {
    return;
  }
  if (data.marks.too_long) {
    message_and_wait(con, "MERKITYT.ADI on liian pitk\x84 luettavaksi!");
    con.print("\r\n");
    return;
  }
  if (found == marks_file::unopenable || found == marks_file::read_failed) {
    message_and_wait(con, "Tiedoston MERKITYT.ADI lukeminen ei onnistu!");
    con.print("\r\n");
  }
  if (found == marks_file::unopenable) {
    return;
  }
  data.book.broken_marks = data.marks.broken;
  apply_marks(data.book, data.registry, data.marks);
  int read = static_cast<int>(data.marks.marks.size());
  con.print("Luin %d %s tiedostosta MERKITYT.ADI\r\n", read,
            word_for(read, "merkinn\x84n", "merkint\x84\x84"));
  if (data.marks.left_out > 0) {
    char text[2 * LINE_WIDTH];
    snprintf(text, sizeof text,
             "MERKITYT.ADI:ss\x84 on %d %s enemm\x84n kuin ohjelma pit\x84\x84: %s pois.",
             data.marks.left_out, word_for(data.marks.left_out, "merkint\x84", "merkint\x84\x84"),
             word_for(data.marks.left_out, "se j\x84\x84", "ne j\x84\x84v\x84t"));
    message_and_wait(con, text);
    con.print("\r\n");
  }
}

void mark_form(console& con, program_data& data) {
  marking m{};
  m.calls = calls_to_mark(data.book);
  if (m.calls.empty()) {
    message_and_wait(con, "\r\nYhteyksi\x84 ilman kuntaa ei ole.");
    return;
  }
  m.by_call = contacts_by_call(data.book);
  long at = 0;
  while (at >= 0 && static_cast<size_t>(at) < m.calls.size()) {
    at = mark_call(con, data, m, static_cast<size_t>(at));
  }
  // The answers went to the end of the file; a contact answered again leaves its old record
  // there, which counts no longer and goes now.
  if (has_superseded_records(data.marks)) {
    save_marks(con, data);
  }
  if (at >= 0) {
    message_and_wait(con, "\r\nKaikki tunnukset k\x84yty l\x84pi.");
  }
}
