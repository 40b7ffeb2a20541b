#include "dialogue/own_station_form.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "data/name_search.h"
#include "data/successors.h"
#include "dialogue/destination.h"
#include "dialogue/feedback.h"
#include "report/paged_output.h"
#include "text/ascii.h"
#include "text/cp437.h"

namespace {

const char OWN_FILE[] = "OMAT.TXT";
const char FROM_LOG[] = " (lokista)";
const int LABEL_WIDTH = 18;

// The own municipality's number as OMAT.TXT has it, else the one the logs most often give.
int own_municipality_number_given(const program_data& data, bool* from_log) {
  bool logged = data.own.municipality < 0;
  if (from_log != nullptr) {
    *from_log = logged;
  }
  return logged && data.logs_read ? most_frequent_own_number(data.book) : data.own.municipality;
}

// The value of one keyword as the form shows it.
void value_text(const program_data& data, int keyword, char* text, size_t capacity,
                bool* from_log) {
  *from_log = false;
  if (keyword == OWN_CALL) {
    copy_bounded(text, capacity, own_call(data, from_log));
  } else if (keyword == OWN_LOGS) {
    copy_bounded(text, capacity, data.own.logs);
  } else if (keyword != OWN_MUNICIPALITY) {
    copy_bounded(text, capacity, data.own.texts[keyword]);
  } else {
    int number = own_municipality_number_given(data, from_log);
    int slot = number < 0 ? -1 : find_entry(data.registry, number);
    text[0] = 0;
    if (slot >= 0) {
      const municipality& own = data.registry.municipalities[slot];
      snprintf(text, capacity, "%03d %s", own.number, own.name);
    } else if (number >= 0) {
      snprintf(text, capacity, "%03d", number);  // a number the register does not know
    }
  }
  make_showable(text);
}

// How many contacts were made from each own district, on lines of the screen's width.
void show_figures(console& con, const log_book& book) {
  int groups[OWN_GROUPS] = {};
  int abroad = 0;
  for (const log_contact& contact : book.contacts) {
    if ((contact.flags & CONTACT_DUPLICATE) != 0) {
      continue;
    }
    int own = own_group_of(book, contact);
    // Tested before the array is indexed, because contacts made abroad are counted apart from
    // groups.
    if (own == OWN_DISTRICT_ABROAD) {
      abroad++;
    } else {
      groups[own]++;
    }
  }
  con.print("\r\nYhteyksi\x84 %d, joista Suomeen %d\r\n", book.records, book.in_finland);
  const char LEAD[] = "Omista OH-piireist\x84: ";
  const int LEAD_LENGTH = sizeof LEAD - 1;
  const int SCREEN_WIDTH = 79;
  int used = 0;
  // One round more than there are groups: the last one takes the count from abroad, so it ends the
  // list.
  for (int group = 0; group <= OWN_GROUPS; group++) {
    int count = group == OWN_GROUPS ? abroad : groups[group];
    if (count == 0) {
      continue;
    }
    char part[48];
    if (group == OWN_GROUPS) {
      snprintf(part, sizeof part, "ulkomailta %d", count);
    } else if (group == OWN_DISTRICT_UNKNOWN) {
      snprintf(part, sizeof part, "oma piiri ei tiedossa %d", count);
    } else {
      snprintf(part, sizeof part, "OH%d %d", group, count);
    }
    size_t length = strlen(part);
    // The word is appended to what part already holds, and the room left shrinks by the same
    // length.
    snprintf(part + length, sizeof part - length, " %s", word_for(count, "yhteys", "yhteytt\x84"));
    int width = static_cast<int>(strlen(part));
    // Zero means nothing is printed yet, so the lead appears only if some count is above zero.
    if (used == 0) {
      con.print("%s", LEAD);
      used = LEAD_LENGTH;
    } else if (used + 2 + width > SCREEN_WIDTH) {
      // The lead takes 21 columns. With parts of 15, such as "OH2 15 yhteyttä", the lines reach
      // 36, 53 and 70; a fourth would need 87, so it starts a new line, indented to column 21
      // under the first part.
      con.print(",\r\n%*s", LEAD_LENGTH, "");
      used = LEAD_LENGTH;
    } else {
      con.print(", ");
      used += 2;
    }
    con.print("%s", part);
    used += width;
  }
  if (used > 0) {
    con.print("\r\n");
  }
}

// Asks for one value, its current one shown; Enter alone keeps it. False when the user gave
// up (Esc, or the end of the input).
bool ask_value(console& con, const program_data& data, int keyword, char* value) {
  bool from_log = false;
  char shown[OWN_LOGS_CAPACITY + 32];
  value_text(data, keyword, shown, sizeof shown, &from_log);
  for (;;) {
    con.print("%s [%s]: ", own_keywords[keyword], shown);
    char typed[LINE_INPUT_MAX + 1];
    int length = con.read_edited_line(typed, LINE_INPUT_MAX);
    if (length < 0) {
      return false;
    }
    con.print("\r\n");
    if (length == 0) {
      if (keyword == OWN_MUNICIPALITY) {
        // The number stays as it is, a former municipality's too.
        snprintf(value, OWN_TEXT_CAPACITY, "%d", own_municipality_number_given(data, &from_log));
      } else if (keyword == OWN_LOGS) {
        copy_bounded(value, OWN_LOGS_CAPACITY, data.own.logs);
      } else {
        copy_bounded(value, OWN_TEXT_CAPACITY,
                     keyword == OWN_CALL ? own_call(data, &from_log) : data.own.texts[keyword]);
      }
      return true;
    }
    if (keyword == OWN_CALL) {
      for (char* c = typed; *c != 0; c++) {
        *c = ascii_upper(*c);
      }
      if (looks_like_call(typed)) {
        copy_bounded(value, OWN_TEXT_CAPACITY, typed);
        return true;
      }
      message_and_wait(con, "Anna tunnus kirjaimin ja numeroin, esimerkiksi OH2XYZ");
    } else if (keyword != OWN_MUNICIPALITY) {
      // A control key typed into a value would act on the terminal wherever it is shown.
      make_showable(typed);
      copy_bounded(value, keyword == OWN_LOGS ? OWN_LOGS_CAPACITY : OWN_TEXT_CAPACITY, typed);
      return true;
    } else {
      // "206 Helsinki" is the number 206, as in OMAT.TXT; a name is looked up as typed.
      int number = own_municipality_number(typed);
      char refusal[ANSWER_REFUSAL_CAPACITY];
      if (number >= 0) {
        snprintf(typed, sizeof typed, "%d", number);
      }
      number = municipality_of_answer(data.registry, typed, refusal, sizeof refusal);
      if (number >= 0) {
        snprintf(value, OWN_TEXT_CAPACITY, "%d", number);
        return true;
      }
      message_and_wait(con, refusal);
    }
    con.print("\r\n");
  }
}

// The message of a file that cannot be saved.
void tell_not_saved(console& con, save_result result) {
  if (result == save_result::not_a_regular_file) {
    message_and_wait(con, "OMAT.TXT ei ole tavallinen tiedosto: en kirjoita sen p\x84\x84lle!");
  } else {
    message_and_wait(con, "Tiedoston OMAT.TXT kirjoittaminen ei onnistunut!");
  }
}

// The stamp of the OMAT.TXT that file reads (null: there was none). Where the system tells
// none, the stamp is one of a size that no file has, so that the file is read again before a
// save.
file_stamp stamp_of_file_read(console& con, FILE* file) {
  file_stamp stamp{};
  if (file != nullptr && !con.stamp_of(file, stamp)) {
    stamp = file_stamp{};
    stamp.exists = true;
    stamp.size = -1;
  }
  return stamp;
}

// The own municipality of data.own is that of every contact whose log names none.
void use_own_municipality(program_data& data) {
  int own = data.own.municipality;
  set_station_municipality(data.book, data.registry,
                           own < 0 ? -1 : current_slot_of_number(data.registry, own));
}

// Reads OMAT.TXT as it is now into data.own, with its stamp. False when there is a file of
// that name that cannot be read; data.own is then as without a file.
bool read_own_file(console& con, program_data& data) {
  clear_own_station(data.own);
  FILE* file = con.open_data_file(OWN_FILE);
  // Taken before the reading: a change made while the file is read counts as one since.
  data.own_stamp = stamp_of_file_read(con, file);
  if (file == nullptr) {
    return !con.stamp_of_data_file(OWN_FILE).exists;
  }
  load_own_station(data.own, file);
  fclose(file);
  return true;
}

// Whether OMAT.TXT is no longer the file read (or written) last: another program (an editor,
// a second run) has changed, made or removed it since.
bool changed_since_read(console& con, const program_data& data) {
  return !(con.stamp_of_data_file(OWN_FILE) == data.own_stamp);
}

// OMAT.TXT as another program has left it while the form was open: read again into data.own,
// and the values of changed that the user did not change in the form made the file's. False,
// with the user told, when it cannot be written back so.
bool read_again_with_changes(console& con, program_data& data, own_station& changed) {
  unsigned given = own_changed_values(data.own, changed);
  bool read = read_own_file(con, data);
  use_own_municipality(data);
  if (!read) {
    message_and_wait(con,
                     "OMAT.TXT on muuttunut, eik\x84 sit\x84 voi lukea: tiedot j\x84iv\x84t "
                     "tallentamatta");
    return false;
  }
  if (data.own.too_long) {
    message_and_wait(con, "OMAT.TXT on liian pitk\x84: muuta sit\x84 tekstieditorilla!");
    return false;
  }
  take_own_values(changed, data.own, OWN_ALL_VALUES & ~given);
  return true;
}

void save(console& con, program_data& data, own_station& changed) {
  if (!own_station_changed(data.own, changed)) {
    message_and_wait(con, "Et muuttanut tietoja: OMAT.TXT on ennallaan");
    return;
  }
  // The copy read before is never written back over what another program has written since.
  bool read_again = changed_since_read(con, data);
  if (read_again && !read_again_with_changes(con, data, changed)) {
    return;
  }
  if (!own_station_changed(data.own, changed)) {
    message_and_wait(con, "Et muuttanut tietoja: OMAT.TXT on ennallaan");
    return;
  }
  char text[OWN_TEXT_MAX];
  // A file of ASCII alone was saved by an editor of the terminal's codeset, most likely: in
  // UTF-8 where the terminal is UTF-8, the letters written into it stay readable there.
  own_encoding plain = con.is_utf8() ? own_encoding::utf8 : own_encoding::cp437;
  size_t length = own_station_text(data.own, changed, text, sizeof text, plain);
  save_result result = con.save_file(OWN_FILE, text, length);
  switch (result) {
    case save_result::saved:
      // What the file now holds is what is written back the next time.
      load_own_station_bytes(data.own, text, length);
      data.own_stamp = con.stamp_of_data_file(OWN_FILE);
      use_own_municipality(data);
      if (read_again) {
        con.print("OMAT.TXT oli muuttunut: luin sen uudelleen ja muutin vain antamasi tiedot\r\n");
      }
      message_and_wait(con, "Tiedot tallennettu tiedostoon OMAT.TXT");
      break;
    case save_result::not_a_regular_file:
    case save_result::failed:
      tell_not_saved(con, result);
      break;
  }
}

}  // namespace

void load_own_station_file(console& con, program_data& data) {
  read_own_file(con, data);
}

int own_municipality_slot(const program_data& data, bool* from_log) {
  int number = own_municipality_number_given(data, from_log);
  return number < 0 ? -1 : current_slot_of_number(data.registry, number);
}

const char* own_call(const program_data& data, bool* from_log) {
  const char* call = data.own.texts[OWN_CALL];
  bool logged = call[0] == 0;
  if (logged && data.logs_read) {
    const char* frequent = most_frequent_station_call(data.book);
    call = frequent != nullptr ? frequent : "";
  }
  if (from_log != nullptr) {
    *from_log = logged && call[0] != 0;
  }
  return call;
}

void own_station_form(console& con, program_data& data) {
  // The form shows what OMAT.TXT holds now, not the copy of an earlier reading.
  if (changed_since_read(con, data)) {
    read_own_file(con, data);
    use_own_municipality(data);
  }
  con.print("\r\nOman aseman tiedot\r\n\r\n");
  for (int keyword = 0; keyword < OWN_KEYWORD_COUNT; keyword++) {
    bool from_log = false;
    char text[OWN_LOGS_CAPACITY + 32];
    value_text(data, keyword, text, sizeof text, &from_log);
    con.print("%-*s%s%s\r\n", LABEL_WIDTH, own_keywords[keyword], text,
              from_log && text[0] != 0 ? FROM_LOG : "");
  }
  // Latin-1 letters show as code page 437 signs: the user is told why, and what to do.
  if (data.own.unreadable_line > 0) {
    con.print("Rivi %d ei ole UTF-8:aa eik\x84 koodisivua 437: tallenna OMAT.TXT UTF-8:na\r\n",
              data.own.unreadable_line);
  }
  show_figures(con, data.book);
  con.print("\r\nMuutetaanko tietoja? K/E ");
  if (read_answer(con, "KE", extended_key::is_no_answer) != 'K') {
    return;
  }
  // A file longer than is kept would lose its end.
  if (data.own.too_long) {
    message_and_wait(con, "OMAT.TXT on liian pitk\x84: muuta sit\x84 tekstieditorilla!");
    return;
  }
  // A file that cannot be replaced is told before the user types the values, not after.
  save_result can_save = con.check_save(OWN_FILE);
  if (can_save != save_result::saved) {
    tell_not_saved(con, can_save);
    return;
  }
  own_station changed = data.own;
  for (int keyword = 0; keyword < OWN_KEYWORD_COUNT; keyword++) {
    char value[OWN_LOGS_CAPACITY];
    if (!ask_value(con, data, keyword, value)) {
      return;
    }
    if (keyword == OWN_MUNICIPALITY) {
      changed.municipality = value[0] == '-' ? -1 : own_municipality_number(value);
    } else if (keyword == OWN_LOGS) {
      copy_bounded(changed.logs, sizeof changed.logs, value);
    } else {
      copy_bounded(changed.texts[keyword], OWN_TEXT_CAPACITY, value);
    }
  }
  save(con, data, changed);
}
