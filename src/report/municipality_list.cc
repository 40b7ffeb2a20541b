/*
 * Prints the current municipalities as one block per run of equal districts.
 * print_municipality_list restarts the page numbers, then feeds the end slot that each block
 * returns back as the next start, until the current slots run out. One page state passes through,
 * so line counts carry from block to block.
 */
#include "report/municipality_list.h"

namespace {
const int COLUMNS = 3;
const int ENTRY_WIDTH = 23;
}  // namespace

int print_district_group(FILE* out, const municipality_register& registry, report_page_state& page,
                         int start) {
  const int count = registry.current_count;
  if (start >= count) {
    return count;
  }
  int district = district_of(registry.municipalities[start]);
  int end = start;
  while (end < count && district_of(registry.municipalities[end]) == district) {
    end++;
  }
  // Rounds up: 7 entries give (7 - 1) / 3 + 1 = 3 rows.
  int rows = (end - start - 1) / COLUMNS + 1;
  char title[8];
  snprintf(title, sizeof title, "OH%d", district);

  // Only the rows are weighed against the page, not the three heading lines.
  if (page.report_line + rows > PAGE_LINES) {
    page_header(out, page, title, false);
  } else {
    fprintf(out, "\r\n%s%s\r\n\r\n", margin, title);
    page.report_line += 3;
  }
  entry_text text;
  for (int row = 0; row < rows; row++) {
    for (int column = 0; column < COLUMNS; column++) {
      // With 7 entries in 3 rows, row 0 takes offsets 0, 3 and 6; rows 1 and 2 have no third
      // entry.
      int slot = start + row + column * rows;
      if (slot >= end) {
        continue;
      }
      if (column == 0) {
        fputs(margin, out);
      }
      fputs(format_entry(registry, slot, ENTRY_WIDTH, text), out);
      if (column < COLUMNS - 1) {
        fputs("  ", out);
      }
    }
    report_newline(out, page, title);
  }
  return end;
}

void print_municipality_list(FILE* out, const municipality_register& registry,
                             report_page_state& page) {
  page.report_page = 0;
  page_header(out, page, "SUOMEN KUNNAT", false);
  for (int slot = 0; slot < registry.current_count;) {
    slot = print_district_group(out, registry, page, slot);
  }
  fputs("\r\f", out);
  page.report_line++;
}
