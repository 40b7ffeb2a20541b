// The lists of the W report in three columns under the left margin.
#include "report/report_lists.h"

#include <cstring>

#include "report/paged_output.h"

void list_cell(FILE* out, cell_list& list, const char* text) {
  int column = list.used % COLUMNS;
  if (column == 0) {
    fputs(list.used == 0 ? "" : "\r\n", out);
    fputs(margin, out);
  } else {
    fputs("  ", out);
  }
  fprintf(out, "%-*.*s", ENTRY_WIDTH, ENTRY_WIDTH, text);
  list.used++;
}

void end_list(FILE* out, const cell_list& list) {
  if (list.used > 0) {
    fputs("\r\n", out);
  }
}

// "1 yhteys", "2 yhteyttä".
const char* contacts_word(int count) {
  return word_for(count, "yhteys", "yhteytt\x84");
}

// An entry of a list that is too long for a cell: on a line of its own.
void list_line(FILE* out, cell_list& list, const char* text) {
  if (list.used % COLUMNS != 0) {
    list.used += COLUMNS - list.used % COLUMNS;
  }
  fputs(list.used == 0 ? "" : "\r\n", out);
  fprintf(out, "%s%.*s", margin, LINE_WIDTH - MARGIN_LENGTH, text);
  list.used += COLUMNS;
}

void list_entry(FILE* out, cell_list& list, const char* text) {
  if (strlen(text) > ENTRY_WIDTH) {
    list_line(out, list, text);
  } else {
    list_cell(out, list, text);
  }
}
