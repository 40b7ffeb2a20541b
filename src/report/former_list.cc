#include "report/former_list.h"

#include <cstring>

namespace {

const char TITLE[] = "ENTISET KUNNAT HYV\x8EKSYT\x8E\x8EN SEURAAVASTI";
const int INDENT = 16;
const int HEADING_LINES = 7;
const char FORMER_HEADING[] = "Entinen";
const int FORMER_HEADING_LENGTH = sizeof FORMER_HEADING - 1;

// Wide enough for the longest former name that the report shows.
int entry_width(const municipality_register& registry) {
  int longest = 0;
  for (int slot = MAX_MUNICIPALITIES - 1; slot >= registry.first_former_slot(); slot--) {
    const municipality& entry = registry.municipalities[slot];
    int length = static_cast<int>(strlen(entry.name));
    if (entry.successor != 0 && length > longest) {
      longest = length;
    }
  }
  return 4 + longest;
}

// The first current slot whose number is at least number, or current_count. A walk from slot 0,
// not find_current's bisection: in a register that is not sorted, or that holds a number
// twice, the two can find different slots, and the report has always shown the first.
int first_current_from(const municipality_register& registry, int number) {
  int slot = 0;
  while (slot < registry.current_count && registry.municipalities[slot].number < number) {
    slot++;
  }
  return slot;
}

}  // namespace

void print_former_list(FILE* out, const municipality_register& registry, report_page_state& page) {
  if (page.report_line + registry.former_count + HEADING_LINES > PAGE_LINES) {
    page_header(out, page, TITLE, false);
  } else {
    fprintf(out, "\r\n%s%s\r\n\r\n", margin, TITLE);
    page.report_line += 3;
  }
  int width = entry_width(registry);
  print_spaces(out, INDENT);
  fputs(FORMER_HEADING, out);
  print_spaces(out, width - FORMER_HEADING_LENGTH);
  fputs(" --> Nykyinen\r\n\r\n", out);
  page.report_line += 2;

  entry_text former;
  entry_text current;
  for (int slot = MAX_MUNICIPALITIES - 1; slot >= registry.first_former_slot(); slot--) {
    int successor = registry.municipalities[slot].successor;
    if (successor == 0) {
      continue;
    }
    print_spaces(out, INDENT);
    format_entry(registry, slot, width, former);
    if (successor == -1) {
      fprintf(out, "%s --> ???\r\n", former.bytes);
    } else {
      int found = first_current_from(registry, successor);
      if (found < registry.current_count && registry.municipalities[found].number == successor) {
        fprintf(out, "%s --> %s\r\n", former.bytes, format_entry(registry, found, width, current));
      } else {
        fprintf(out, "%s --> %03d %s\r\n", former.bytes, successor, "???");
      }
    }
    page.report_line++;
  }
  fputc('\f', out);
}
