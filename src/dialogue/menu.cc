#include "dialogue/menu.h"

#include <cstdio>

#include "console/console.h"
#include "dialogue/destination.h"
#include "dialogue/feedback.h"
#include "dialogue/mark_form.h"
#include "dialogue/own_station_form.h"
#include "dialogue/report_viewer.h"
#include "dialogue/start_notes.h"
#include "report/application.h"
#include "report/former_list.h"
#include "report/municipality_list.h"
#include "report/progress_report.h"
#include "report/requirements.h"
#include "text/ascii.h"
#include "text/cp437.h"

namespace {

enum class menu_action {
  not_programmed,
  report,
  viewed_report,
  application,
  own_station,
  marks,
  quit
};
enum class report_kind { none, former, list, tables, progress };

void print_report(FILE* out, report_kind kind, program_data& data) {
  switch (kind) {
    case report_kind::former:
      print_former_list(out, data.registry, data.page);
      break;
    case report_kind::list:
      print_municipality_list(out, data.registry, data.page);
      break;
    case report_kind::tables:
      print_requirements(out, data.requirements);
      break;
    case report_kind::progress:
      print_progress_report(out, data.book, data.registry, data.requirements, data.progress);
      break;
    case report_kind::none:
      break;
  }
}

// The texts are kept in the table itself, so that the table needs no relocation and stays
// read-only; an empty text is an entry that the menu does not show.
struct menu_choice {
  char text[52];
  menu_action action;
  report_kind report;
};

// Each entry as the program has always had it, and as it is once a log has been read.
struct menu_entry {
  char key;
  menu_choice plain;
  menu_choice with_logs;
};

constexpr menu_choice NOT_PROGRAMMED_A = {"Awardianomus (ohjelmoimatta)",
                                          menu_action::not_programmed, report_kind::none};
constexpr menu_choice FORMER = {"Entisten kuntien kelpoisuus nykykuntina", menu_action::report,
                                report_kind::former};
constexpr menu_choice LIST = {"Kuntaluettelo (nykyiset kunnat)", menu_action::report,
                              report_kind::list};
constexpr menu_choice NOT_PROGRAMMED_O = {"Oman aseman tiedot (ohjelmoimatta)",
                                          menu_action::not_programmed, report_kind::none};
constexpr menu_choice TABLES = {"Todistevaatimukset (Kunta- ja Revontulitodisteet)",
                                menu_action::report, report_kind::tables};
constexpr menu_choice QUIT = {"Lopeta", menu_action::quit, report_kind::none};

constexpr menu_entry MENU[] = {
    {'A', NOT_PROGRAMMED_A, {"Awardianomus", menu_action::application, report_kind::none}},
    {'E', FORMER, FORMER},
    {'K', LIST, LIST},
    // Only with logs read: started without them the menu is as it has always been.
    {'M',
     {"", menu_action::not_programmed, report_kind::none},
     {"Merkitse yhteyksien kunnat", menu_action::marks, report_kind::none}},
    {'O', NOT_PROGRAMMED_O, {"Oman aseman tiedot", menu_action::own_station, report_kind::none}},
    {'T', TABLES, TABLES},
    {'W',
     {"Workkimistiedot (ohjelmoimatta)", menu_action::not_programmed, report_kind::none},
     {"Workkimistiedot", menu_action::viewed_report, report_kind::progress}},
    {'X', QUIT, QUIT},
};
const int MENU_SIZE = sizeof MENU / sizeof MENU[0];

// Writes one report to the chosen destination; a report that could not be written in full is
// not passed over in silence. The title names the report, for a print job.
template <typename report_writer>
void write_report(console& con, const char* title, report_writer print) {
  FILE* report_out = nullptr;
  bool on_screen = false;
  if (choose_output(con, title, &report_out, &on_screen) != 1) {
    return;
  }
  print(report_out);
  bool failed = ferror(report_out) != 0;
  if (con.close_output(report_out) != 0) {
    failed = true;
  }
  if (failed) {
    message_and_wait(con, "Raportin kirjoittaminen ei onnistunut!");
  } else if (on_screen) {
    message_and_wait(con, "");  // the report stays readable until a key clears the screen
  }
}

// Makes one report into memory and shows it in the viewer, from which it is printed or written
// to a file; a report that could not be made whole is not shown in part.
template <typename report_writer>
void view_made_report(console& con, const char* title, report_writer print) {
  FILE* report_out = con.open_memory_report();
  const char* bytes = nullptr;
  size_t length = 0;
  if (report_out != nullptr) {
    print(report_out);
    bytes = con.close_memory_report(report_out, &length);
  }
  if (bytes == nullptr) {
    message_and_wait(con, "\r\nRaportin tekeminen ei onnistunut!");
    return;
  }
  view_report(con, title, bytes, length);
}

// The certificates numbered on the screen, one key choosing one; -1 when the user gives up.
int choose_certificate(console& con, const certificate_set& set) {
  if (set.certificate_count == 0) {
    message_and_wait(con, "Tiedot todisteista puuttuvat!");
    return -1;
  }
  char keys[MAX_CERTIFICATES + 1] = {};
  con.print("\r\n");
  for (int i = 0; i < set.certificate_count; i++) {
    keys[i] = static_cast<char>('1' + i);
    char name[MAX_CERTIFICATE_NAME + 1];
    copy_bounded(name, sizeof name, set.certificates[i].name);
    make_showable(name);
    con.print(" %2d  %s\r\n", i + 1, name);
  }
  con.print("\r\nMille todisteelle? ");
  int key = read_answer(con, keys, extended_key::is_no_answer);
  return key == KEY_ESC ? -1 : key - '1';
}

void write_application(console& con, const menu_choice& entry, program_data& data) {
  // The award manager needs to know who applies; O asks a call that looks like one.
  if (!looks_like_call(data.own.texts[OWN_CALL]) || data.own.texts[OWN_NAME][0] == 0) {
    message_and_wait(con, "T\x84yt\x84 ensin oman aseman tiedot (O)");
    return;
  }
  int chosen = choose_certificate(con, data.requirements);
  if (chosen < 0) {
    return;
  }
  const certificate& record = data.requirements.certificates[chosen];
  count_certificate(data.book, data.registry, record, data.progress);
  if (shown_progress(data.progress).reached < 0) {
    char name[MAX_CERTIFICATE_NAME + 1];
    copy_bounded(name, sizeof name, record.name);
    make_showable(name);
    char message[MAX_CERTIFICATE_NAME + 48];
    snprintf(message, sizeof message, "Todistetta %s ei ole viel\x84 saavutettu", name);
    message_and_wait(con, message);
    return;
  }
  // OMAT.TXT is the user's own text: a control byte of it would act on the printer.
  char texts[OWN_MUNICIPALITY][OWN_TEXT_CAPACITY];
  for (int keyword = 0; keyword < OWN_MUNICIPALITY; keyword++) {
    copy_bounded(texts[keyword], OWN_TEXT_CAPACITY, data.own.texts[keyword]);
    make_showable(texts[keyword]);
  }
  applicant who{};
  who.call = texts[OWN_CALL];
  who.name = texts[OWN_NAME];
  who.address = texts[OWN_ADDRESS];
  who.post_office = texts[OWN_POST_OFFICE];
  who.municipality_slot = own_municipality_slot(data, nullptr);
  view_made_report(con, entry.text, [&](FILE* out) {
    print_application(out, data.book, data.registry, record, who, data.progress);
  });
}

const menu_choice& choice_of(const menu_entry& entry, const program_data& data) {
  return data.logs_read ? entry.with_logs : entry.plain;
}

}  // namespace

int main_menu(console& con, program_data& data) {
  char keys[MENU_SIZE + 1] = {};
  int key_count = 0;
  for (const menu_entry& entry : MENU) {
    if (choice_of(entry, data).text[0] != 0) {
      keys[key_count++] = entry.key;  // an entry not shown is no answer
    }
  }
  for (;;) {
    con.clear_screen();
    for (const menu_entry& entry : MENU) {
      if (choice_of(entry, data).text[0] != 0) {
        con.print(" %2c  %s\r\n", entry.key, choice_of(entry, data).text);
      }
    }
    if (data.logs_read) {
      // What the logs hold, where the start-up's lines, cleared with the screen, said it.
      con.print("\r\n  Lokit: %d %s, kunta tiedossa %d\r\n", data.book.records,
                data.book.records == 1 ? "yhteys" : "yhteytt\x84", data.book.identified);
      show_start_notes(con, data);
    }
    con.print("\r\n    Valinta: ");
    // The first code of an extended key is an answer of its own here: the menu is drawn again
    // and the scan code is then read as a key (Left is 0x4B, the letter K).
    int key = read_answer(con, keys, extended_key::is_an_answer);
    for (const menu_entry& entry : MENU) {
      if (entry.key != key) {
        continue;
      }
      const menu_choice& choice = choice_of(entry, data);
      switch (choice.action) {
        case menu_action::not_programmed:
          message_and_wait(con, "Valitan, ohjelmoija on laiskotellut!");
          break;
        case menu_action::report:
          write_report(con, choice.text,
                       [&](FILE* out) { print_report(out, choice.report, data); });
          break;
        case menu_action::viewed_report:
          view_made_report(con, choice.text,
                           [&](FILE* out) { print_report(out, choice.report, data); });
          break;
        case menu_action::application:
          write_application(con, choice, data);
          break;
        case menu_action::own_station:
          own_station_form(con, data);
          break;
        case menu_action::marks:
          mark_form(con, data);
          break;
        case menu_action::quit:
          key = KEY_ESC;
          break;
      }
    }
    if (key == KEY_ESC) {
      return 0;
    }
  }
}
