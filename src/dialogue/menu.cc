#include "dialogue/menu.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "dialogue/destination.h"
#include "dialogue/feedback.h"
#include "report/former_list.h"
#include "report/municipality_list.h"
#include "report/requirements.h"
#include "text/ascii.h"

namespace {

const char* const menu_texts[] = {
    "Awardianomus (ohjelmoimatta)",
    "Entisten kuntien kelpoisuus nykykuntina",
    "Kuntaluettelo (nykyiset kunnat)",
    "Oman aseman tiedot (ohjelmoimatta)",
    "Todistevaatimukset (Kunta- ja Revontulitodisteet)",
    "Workkimistiedot (ohjelmoimatta)",
    "Lopeta",
    nullptr,
};
const char MENU_KEYS[] = "AEKOTWX";

void not_programmed(console& con) {
  message_and_wait(con, "Valitan, ohjelmoija on laiskotellut!");
}

// Writes one report to the chosen destination; a report that could not be written in full is
// not passed over in silence.
void write_report(console& con, void (*report)(FILE*), const char* title) {
  if (choose_output(con, title) != 1) {
    return;
  }
  report(report_out);
  bool failed = ferror(report_out) != 0;
  if (fclose(report_out) != 0) {
    failed = true;
  }
  report_out = nullptr;
  if (failed) {
    message_and_wait(con, "Raportin kirjoittaminen ei onnistunut!");
  }
}

void former_list(console& con) {
  write_report(con, print_former_list, menu_texts[1]);
}
void municipality_list(console& con) {
  write_report(con, print_municipality_list, menu_texts[2]);
}
void requirements(console& con) {
  write_report(
      con, [](FILE* out) { print_requirements(out); }, menu_texts[4]);
}

struct menu_action {
  char key;
  void (*run)(console&);
};

const menu_action menu_actions[] = {
    {'A', not_programmed}, {'E', former_list},    {'K', municipality_list}, {'O', not_programmed},
    {'T', requirements},   {'W', not_programmed}, {'X', nullptr},
};

}  // namespace

int main_menu(console& con) {
  for (;;) {
    con.clear_screen();
    for (int i = 0; menu_texts[i] != nullptr; i++) {
      con.print(" %2c  %s\r\n", MENU_KEYS[i], menu_texts[i]);
    }
    con.print("\r\n    Valinta: ");
    int key;
    for (;;) {
      key = static_cast<unsigned char>(ascii_upper(static_cast<char>(con.read_key())));
      // The key string's terminating 0 counts as one of its keys: the first code of an
      // extended key is accepted and its scan code is then read as a key of its own.
      if (key == KEY_ESC || memchr(MENU_KEYS, key, sizeof MENU_KEYS) != nullptr) {
        break;
      }
      beep(con);
    }
    con.print("%c\r\n", key);
    for (const menu_action& action : menu_actions) {
      if (action.key == key) {
        if (action.run == nullptr) {
          key = KEY_ESC;
        } else {
          action.run(con);
        }
        break;
      }
    }
    if (key == KEY_ESC) {
      return 0;
    }
  }
}
