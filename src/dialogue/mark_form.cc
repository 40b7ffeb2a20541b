#include "dialogue/mark_form.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "console/console.h"
#include "data/name_search.h"
#include "data/successors.h"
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
  int count;                    // the call's other contacts that give it (logs)
  char qth[ADIF_QTH_CAPACITY];  // the QTH that names it (qth)
};

// The municipality that the logs give the call in its other contacts, the most frequent.
bool propose_from_logs(const program_data& data, const char* call, proposal& found) {
  const log_book& book = data.book;
  std::vector<int> counts(MAX_MUNICIPALITIES, 0);
  int best = -1;
  for (const log_contact& contact : book.contacts) {
    if ((contact.flags & (CONTACT_DUPLICATE | CONTACT_MARKED)) != 0 || contact.slot < 0 ||
        strcmp(text_of(book, contact.call), call) != 0) {
      continue;
    }
    int count = ++counts[contact.slot];
    if (best < 0 || count > counts[best]) {
      best = contact.slot;
    }
  }
  if (best < 0) {
    return false;
  }
  found.source = proposal_source::logs;
  found.number = data.registry.municipalities[best].number;
  found.count = counts[best];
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
      int slot = current_slot_of_name(data.registry, name.c_str());
      if (slot >= 0) {
        found.source = proposal_source::qth;
        found.number = data.registry.municipalities[slot].number;
        copy_bounded(found.qth, sizeof found.qth, qth);
        return true;
      }
    }
  }
  return false;
}

// What is proposed for the contacts first to end of the book's contacts without
// municipality: what the logs give the call, what was given to it before, what a QTH names.
proposal propose(const program_data& data, size_t first, size_t end) {
  const log_book& book = data.book;
  const char* call = text_of(book, book.unplaced[first].call);
  proposal found{};
  if (propose_from_logs(data, call, found) || propose_from_marks(data, call, found)) {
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

void show_proposal(console& con, const program_data& data, const char* call,
                   const proposal& found) {
  if (found.source == proposal_source::none) {
    return;
  }
  char named[2 * (MAX_NAME_LENGTH + 8)];
  describe_number(data.registry, found.number, named, sizeof named);
  char text[LINE_WIDTH + sizeof named + ADIF_QTH_CAPACITY];
  if (found.source == proposal_source::logs) {
    snprintf(text, sizeof text, "Ehdotus: %s: %s %d muussa yhteydess\x84", call, named,
             found.count);
  } else if (found.source == proposal_source::marks) {
    snprintf(text, sizeof text, "Ehdotus: %s (annettu aiemmin)", named);
  } else {
    snprintf(text, sizeof text, "Ehdotus: %s (QTH %s)", named, found.qth);
  }
  make_showable(text);
  con.print("%.*s\r\n", LINE_WIDTH, text);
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
}

enum class answer_kind { number, skip, one_by_one, quit };

struct answer {
  answer_kind kind;
  int number;
};

// Asks until the answer is one the register knows, Enter with a proposal, -, Y where allowed,
// or the end (Esc, the end of the input).
answer ask(console& con, const program_data& data, const proposal& found, bool whole_call) {
  for (;;) {
    con.print(whole_call
                  ? "Kunnan numero tai nimi (Enter = ehdotus, - = ohita, Y = yhteys kerrallaan, "
                    "Esc = lopeta): "
                  : "Kunnan numero tai nimi (Enter = ehdotus, - = ohita, Esc = lopeta): ");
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
    char refusal[ANSWER_REFUSAL_CAPACITY] = "";
    if (length == 0) {
      if (found.source != proposal_source::none) {
        return {answer_kind::number, found.number};
      }
      copy_bounded(refusal, sizeof refusal, "Ehdotusta ei ole: anna kunnan numero tai nimi!");
    } else if (strcmp(start, "-") == 0) {
      return {answer_kind::skip, -1};
    } else if (whole_call && (strcmp(start, "Y") == 0 || strcmp(start, "y") == 0)) {
      return {answer_kind::one_by_one, -1};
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

// Writes the marks into MERKITYT.ADI: never over a file that could not be read, nor over a
// change that another program made since.
void save_marks(console& con, program_data& data) {
  if (!take_others_changes(con, data)) {
    return;
  }
  const char* refusal = refusal_to_write(data.marks);
  if (refusal != nullptr) {
    message_and_wait(con, refusal);
    return;
  }
  std::string text = marks_file_text(data.marks, KUNNAT_VERSION, std::time(nullptr));
  switch (con.save_file(MARKS_FILE, text.data(), text.size())) {
    case save_result::saved:
      data.marks_stamp = con.stamp_of_data_file(MARKS_FILE);
      break;
    case save_result::not_a_regular_file:
      message_and_wait(con,
                       "MERKITYT.ADI ei ole tavallinen tiedosto: en kirjoita sen p\x84\x84lle!");
      break;
    case save_result::failed:
      message_and_wait(con, "Tiedoston MERKITYT.ADI kirjoittaminen ei onnistunut!");
      break;
  }
}

// Gives the contacts (places among the book's contacts without municipality) that lack one
// this number, and keeps it; alike are those that the file cannot tell from the first, which
// get it too. False when the answer was not taken.
bool give(console& con, program_data& data, const std::vector<size_t>& contacts,
          const std::vector<size_t>& alike, int number) {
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
  for (const contact_mark& mark : added) {
    add_mark(data.marks, mark);
  }
  save_marks(con, data);
  return true;
}

// The contacts of one call, answered one at a time. False when the user ended M.
bool mark_one_by_one(console& con, program_data& data, const call_to_mark& entry) {
  const log_book& book = data.book;
  const char* call = text_of(book, book.unplaced[entry.first].call);
  // The contacts answered here: their marks count once the call is done, as its other
  // contacts of the same day and band would be covered by them.
  std::vector<bool> answered(entry.end - entry.first, false);
  for (size_t i = entry.first; i < entry.end; i++) {
    if (!lacks_municipality(book.unplaced[i]) || answered[i - entry.first]) {
      continue;
    }
    con.print("\r\n%s:\r\n", call);
    show_contact(con, book, book.unplaced[i]);
    proposal found{};
    if (!propose_from_logs(data, call, found) && !propose_from_marks(data, call, found)) {
      propose_from_qth(data, text_of(book, book.unplaced[i].qth), found);
    }
    show_proposal(con, data, call, found);
    answer given = ask(con, data, found, false);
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
    if (give(con, data, {i}, alike, given.number)) {
      answered[i - entry.first] = true;
      for (size_t other : alike) {
        answered[other - entry.first] = true;
      }
    }
  }
  return true;
}

// One call's screen. False when the user ended M.
bool mark_call(console& con, program_data& data, const call_to_mark& entry, int place, int calls) {
  const log_book& book = data.book;
  const char* call = text_of(book, book.unplaced[entry.first].call);
  int lacking = 0;
  for (size_t i = entry.first; i < entry.end; i++) {
    lacking += lacks_municipality(book.unplaced[i]) ? 1 : 0;
  }
  // Given meanwhile by another program's change of MERKITYT.ADI, read again at a save.
  if (lacking == 0) {
    return true;
  }
  con.clear_screen();
  con.print("Merkitse yhteyksien kunnat: tunnus %d/%d\r\n\r\n", place, calls);
  con.print("%s, %d %s ilman kuntaa:\r\n", call, lacking, lacking == 1 ? "yhteys" : "yhteytt\x84");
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
  proposal found = propose(data, entry.first, entry.end);
  con.print("\r\n");
  show_proposal(con, data, call, found);
  answer given = ask(con, data, found, true);
  switch (given.kind) {
    case answer_kind::quit:
      return false;
    case answer_kind::skip:
      return true;
    case answer_kind::one_by_one:
      return mark_one_by_one(con, data, entry);
    case answer_kind::number: {
      std::vector<size_t> contacts;
      for (size_t i = entry.first; i < entry.end; i++) {
        contacts.push_back(i);
      }
      give(con, data, contacts, {}, given.number);
      return true;
    }
  }
  return true;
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
  std::vector<call_to_mark> calls = calls_to_mark(data.book);
  if (calls.empty()) {
    message_and_wait(con, "\r\nYhteyksi\x84 ilman kuntaa ei ole.");
    return;
  }
  bool going = true;
  for (size_t i = 0; i < calls.size() && going; i++) {
    going = mark_call(con, data, calls[i], static_cast<int>(i) + 1, static_cast<int>(calls.size()));
    // What was answered counts at once, in W and A.
    apply_marks(data.book, data.registry, data.marks);
  }
  if (going) {
    message_and_wait(con, "\r\nKaikki tunnukset k\x84yty l\x84pi.");
  }
}
