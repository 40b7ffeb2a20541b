// M's screens: the calls one at a time (or their contacts so), the answers read and given, and
// P, which takes the last one back.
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
#include "dialogue/mark_form_parts.h"
#include "log/bands.h"
#include "log/marks.h"
#include "report/paged_output.h"
#include "text/ascii.h"
#include "text/cp437.h"

namespace mark_parts {

int lacking_of(const log_book& book, const call_to_mark& entry) {
  int lacking = 0;
  for (size_t i = entry.first; i < entry.end; i++) {
    lacking += lacks_municipality(book.unplaced[i]) ? 1 : 0;
  }
  return lacking;
}

}  // namespace mark_parts

namespace {

using namespace mark_parts;

// The contacts of a call shown on its screen; the others are counted.
const int SHOWN_CONTACTS = 12;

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
    char key = length == 1 ? ascii_upper(start[0]) : '\0';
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

// P: the last answer taken back; its call is asked again.
void undo_last(console& con, program_data& data, marking& m) {
  remove_marks(data.marks, m.last_marks);
  m.has_last = false;
  m.last_marks.clear();
  save_marks(con, data);
  apply_marks_again(data.book, data.registry, data.marks);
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
