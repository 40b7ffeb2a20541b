#include "dialogue/menu.h"

#include <cstdio>

#include "console/console.h"
#include "dialogue/destination.h"
#include "dialogue/feedback.h"
#include "report/former_list.h"
#include "report/municipality_list.h"
#include "report/requirements.h"

namespace {

void print_former(FILE* out, program_data& data) {
  print_former_list(out, data.registry, data.page);
}
void print_list(FILE* out, program_data& data) {
  print_municipality_list(out, data.registry, data.page);
}
void print_tables(FILE* out, program_data& data) {
  print_requirements(out, data.requirements);
}

enum class menu_action { not_programmed, report, quit };

struct menu_entry {
  char key;
  const char* text;
  menu_action action;
  void (*print)(FILE* out, program_data& data);  // for a report
};

const menu_entry MENU[] = {
    {'A', "Awardianomus (ohjelmoimatta)", menu_action::not_programmed, nullptr},
    {'E', "Entisten kuntien kelpoisuus nykykuntina", menu_action::report, print_former},
    {'K', "Kuntaluettelo (nykyiset kunnat)", menu_action::report, print_list},
    {'O', "Oman aseman tiedot (ohjelmoimatta)", menu_action::not_programmed, nullptr},
    {'T', "Todistevaatimukset (Kunta- ja Revontulitodisteet)", menu_action::report, print_tables},
    {'W', "Workkimistiedot (ohjelmoimatta)", menu_action::not_programmed, nullptr},
    {'X', "Lopeta", menu_action::quit, nullptr},
};
const int MENU_SIZE = sizeof MENU / sizeof MENU[0];

// Writes one report to the chosen destination; a report that could not be written in full is
// not passed over in silence. The menu text names the report, for a print job.
void write_report(console& con, const menu_entry& entry, program_data& data) {
  FILE* report_out = nullptr;
  bool on_screen = false;
  if (choose_output(con, entry.text, &report_out, &on_screen) != 1) {
    return;
  }
  entry.print(report_out, data);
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

}  // namespace

int main_menu(console& con, program_data& data) {
  char keys[MENU_SIZE + 1];
  for (int i = 0; i < MENU_SIZE; i++) {
    keys[i] = MENU[i].key;
  }
  keys[MENU_SIZE] = 0;
  for (;;) {
    con.clear_screen();
    for (const menu_entry& entry : MENU) {
      con.print(" %2c  %s\r\n", entry.key, entry.text);
    }
    con.print("\r\n    Valinta: ");
    // The first code of an extended key is an answer of its own here: the menu is drawn again
    // and the scan code is then read as a key (Left is 0x4B, the letter K).
    int key = read_answer(con, keys, extended_key::is_an_answer);
    for (const menu_entry& entry : MENU) {
      if (entry.key != key) {
        continue;
      }
      switch (entry.action) {
        case menu_action::not_programmed:
          message_and_wait(con, "Valitan, ohjelmoija on laiskotellut!");
          break;
        case menu_action::report:
          write_report(con, entry, data);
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
