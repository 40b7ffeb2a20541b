/*
 * Gathers short notes during start-up and prints them later, together with figures taken afresh
 * from the logs. add_start_note fills the fixed array in start_notes; show_start_notes prints the
 * call mismatch first, then the counts as the log book has them at that moment, then the kept
 * notes. Nothing is printed unless data.logs_read is set.
 */
#include "dialogue/start_notes.h"

#include <cstdio>

#include "console/console.h"
#include "program_data.h"
#include "text/ascii.h"
#include "text/cp437.h"

void add_start_note(start_notes& notes, const char* text) {
  if (notes.count > MAX_START_NOTES) {
    return;
  }
  // With six notes kept, a seventh replaces the sixth by the line about more, and count becomes 7,
  // one past the array's size. That value marks the overflow: the test above then drops the eighth
  // note and later ones.
  if (notes.count == MAX_START_NOTES) {
    copy_bounded(notes.lines[MAX_START_NOTES - 1], START_NOTE_CAPACITY,
                 "...ja muuta: katso k\x84ynnistyksen viestit");
    notes.count++;
    return;
  }
  copy_bounded(notes.lines[notes.count++], START_NOTE_CAPACITY, text);
}

bool another_call_note(const own_station& station, const log_book& book, char* text,
                       size_t capacity) {
  const char* logged = most_frequent_station_call(book);
  const char* own = station.texts[OWN_CALL];
  if (logged == nullptr || own[0] == 0 || equal_ignoring_ascii_case(logged, own)) {
    return false;
  }
  // make_showable changes its text in place, so it gets copies, and the calls in station and book
  // stay as they were.
  char own_shown[OWN_TEXT_CAPACITY];
  char logged_shown[LOG_CALL_CAPACITY];
  copy_bounded(own_shown, sizeof own_shown, own);
  copy_bounded(logged_shown, sizeof logged_shown, logged);
  make_showable(own_shown);
  make_showable(logged_shown);
  snprintf(text, capacity, "OMAT.TXT:n tunnus %s ei ole lokien tunnus %s", own_shown, logged_shown);
  return true;
}

namespace {

void show_note(console& con, const char* text) {
  // Two columns of indent, as the log line has, and no more than the screen's width.
  char line[START_NOTE_CAPACITY] = "  ";
  copy_bounded(line + 2, sizeof line - 2, text);
  con.print("%s\r\n", line);
}

}  // namespace

void show_start_notes(console& con, const program_data& data) {
  if (!data.logs_read) {
    return;
  }
  char text[START_NOTE_CAPACITY + LOG_CALL_CAPACITY + OWN_TEXT_CAPACITY];
  if (another_call_note(data.own, data.book, text, sizeof text)) {
    show_note(con, text);
  }
  int without = 0;
  for (const unplaced_contact& contact : data.book.unplaced) {
    without += lacks_municipality(contact) ? 1 : 0;
  }
  if (without > 0) {
    snprintf(text, sizeof text, "%d %s Suomeen ilman kuntaa: M merkitsee", without,
             without == 1 ? "yhteys" : "yhteytt\x84");
    show_note(con, text);
  }
  int unknown = data.book.unknown_marks;
  if (unknown > 0) {
    snprintf(text, sizeof text, "%d %s (MERKITYT.ADI) ei vastaa yht\x84\x84n lokien yhteytt\x84",
             unknown, unknown == 1 ? "merkint\x84" : "merkint\x84\x84");
    show_note(con, text);
  }
  // After an overflow count is MAX_START_NOTES + 1, so the second test keeps i inside the array.
  for (int i = 0; i < data.start.count && i < MAX_START_NOTES; i++) {
    show_note(con, data.start.lines[i]);
  }
}
