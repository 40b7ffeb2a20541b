// L in M: the marks of the file and of this run by call, each run of them changed or removed.
#include <algorithm>
#include <cstddef>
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
      auto first = data.marks.marks.begin() + static_cast<std::ptrdiff_t>(run.first);
      auto end = data.marks.marks.begin() + static_cast<std::ptrdiff_t>(run.end);
      std::vector<contact_mark> removed(first, end);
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

}  // namespace mark_parts
