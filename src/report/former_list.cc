#include "report/former_list.h"

#include <cstring>

#include "data/register.h"
#include "report/paged_output.h"

namespace {

const char TITLE[] = "ENTISET KUNNAT HYV\x8EKSYT\x8E\x8EN SEURAAVASTI";
const int INDENT = 16;
const int HEADING_LINES = 7;
const char FORMER_HEADING[] = "Entinen";
const int FORMER_HEADING_LENGTH = sizeof FORMER_HEADING - 1;

// Wide enough for the longest former name that the report shows.
int entry_width() {
  int longest = 0;
  for (int slot = MAX_MUNICIPALITIES - 1; slot >= first_former_slot(); slot--) {
    int length = static_cast<int>(strlen(municipalities[slot].name));
    if (municipalities[slot].successor != 0 && length > longest) {
      longest = length;
    }
  }
  return 4 + longest;
}

// The first current slot whose number is at least number, or current_count.
int first_current_from(int number) {
  int slot = 0;
  while (slot < current_count && municipalities[slot].number < number) {
    slot++;
  }
  return slot;
}

}  // namespace

void print_former_list(FILE* out) {
  if (report_line + former_count + HEADING_LINES > PAGE_LINES) {
    page_header(out, TITLE, false);
  } else {
    fprintf(out, "\r\n%s%s\r\n\r\n", margin, TITLE);
    report_line += 3;
  }
  int width = entry_width();
  print_spaces(out, INDENT);
  fputs(FORMER_HEADING, out);
  print_spaces(out, width - FORMER_HEADING_LENGTH);
  fputs(" --> Nykyinen\r\n\r\n", out);
  report_line += 2;

  for (int slot = MAX_MUNICIPALITIES - 1; slot >= first_former_slot(); slot--) {
    int successor = municipalities[slot].successor;
    if (successor == 0) {
      continue;
    }
    print_spaces(out, INDENT);
    if (successor == -1) {
      fprintf(out, "%s --> ???\r\n", format_entry(slot, width));
    } else {
      int current = first_current_from(successor);
      if (current < current_count && municipalities[current].number == successor) {
        // Both texts come from one shared buffer: the first must be written before the second.
        fprintf(out, "%s --> ", format_entry(slot, width));
        fprintf(out, "%s\r\n", format_entry(current, width));
      } else {
        fprintf(out, "%s --> %03d %s\r\n", format_entry(slot, width), successor, "???");
      }
    }
    report_line++;
  }
  fputc('\f', out);
}
