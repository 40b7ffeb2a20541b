/*
 * Settles where a report goes and opens it. choose_output reads K or T through read_answer, takes
 * the printer's name or one typed in ask_file_name, and passes it to open_destination, the one
 * place that opens a stream. The checks on a typed name come before that, so giving up or refusing
 * to overwrite leaves an existing file untouched.
 */
#include "dialogue/destination.h"

#include <cstring>

#include "console/console.h"
#include "dialogue/feedback.h"
#include "text/ascii.h"

namespace {

const char FORBIDDEN_CHARACTERS[] = "\"*+,/;<=>?[]_";
const size_t MAX_EXTENSION = 3;

}  // namespace

int read_answer(console& con, const char* answers, extended_key extended) {
  for (;;) {
    int key = static_cast<unsigned char>(ascii_upper(static_cast<char>(con.read_key())));
    // The 0 of an extended key is tested first: strchr also finds the terminating 0 of answers and
    // would accept it.
    bool answer = key == KEY_EXTENDED ? extended == extended_key::is_an_answer
                                      : key == KEY_ESC || strchr(answers, key) != nullptr;
    if (answer) {
      con.print("%c\r\n", key);
      return key;
    }
    beep(con);
    if (key == KEY_EXTENDED) {
      con.read_key();  // Left is 0x4B, the letter K: the scan code must not become an answer
    }
  }
}

bool acceptable_file_name(const char* name) {
  const char* dot = strchr(name, '.');
  // One dot at most, with up to three characters after it: LOG.TXT passes, LOG.TEXT and A.B.C do
  // not.
  if (dot != nullptr && (strchr(dot + 1, '.') != nullptr || strlen(dot + 1) > MAX_EXTENSION)) {
    return false;
  }
  for (size_t i = 0; name[i] != 0; i++) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    // A colon may only follow a drive letter, at index 1: A:LOG passes, AB:LOG does not.
    if (c < 0x21 || c > 0x7F || (c == ':' && i != 1)) {
      return false;
    }
  }
  return strpbrk(name, FORBIDDEN_CHARACTERS) == nullptr;
}

bool ask_file_name(console& con, char* name) {
  con.print("Anna tiedostolle nimi: ");
  if (con.read_edited_line(name, LINE_INPUT_MAX) < 0) {
    return false;  // given up with Esc, or the input ended: nothing is opened
  }
  con.print("\r\n");
  if (con.is_device(name)) {
    return true;
  }
  if (!acceptable_file_name(name)) {
    message_and_wait(con, "En kelpuuta tiedoston nime\x84!");
    return false;
  }
  if (con.output_exists(name)) {
    con.print("Tiedosto '%s' ennest\x84\x84n! Saanko kirjoittaa p\x84\x84lle? K/E ", name);
    if (read_answer(con, "KE", extended_key::is_no_answer) != 'K') {
      return false;
    }
  }
  return true;
}

FILE* open_destination(console& con, const char* name, const char* title) {
  FILE* report_out = con.open_output(name, title);
  if (report_out != nullptr) {
    return report_out;
  }
  if (strcmp(name, PRINTER_NAME) == 0) {
    con.print("Kirjoitin on kateissa!");
  } else {
    con.print("Tiedoston '%s' avaaminen ei onnistu!", name);
  }
  // The reason is already on the screen, so the empty text adds only the wait for a key.
  message_and_wait(con, "");
  return nullptr;
}

int choose_output(console& con, const char* title, FILE** report_out, bool* on_screen) {
  *report_out = nullptr;
  // Set before any question, so that every early return leaves both results defined.
  if (on_screen != nullptr) {
    *on_screen = false;
  }
  con.print("\r\nKirjoittimelle vai Tiedostoksi? K/T ");
  int answer = read_answer(con, "KT", extended_key::is_no_answer);
  if (answer == KEY_ESC) {
    return 0;
  }
  char name[LINE_INPUT_MAX + 1];
  if (answer == 'K') {
    copy_bounded(name, sizeof name, PRINTER_NAME);
  } else if (!ask_file_name(con, name)) {
    return 0;
  }
  *report_out = open_destination(con, name, title);
  if (*report_out == nullptr) {
    return 0;
  }
  if (on_screen != nullptr) {
    *on_screen = con.is_screen(name);
  }
  return 1;
}
