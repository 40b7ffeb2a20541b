#include "report/municipality_list.h"

#include "data/register.h"
#include "report/paged_output.h"

namespace {
const int COLUMNS = 3;
const int ENTRY_WIDTH = 23;
}  // namespace

int print_district_group(FILE* out, int start) {
  if (start >= current_count) {
    return current_count;
  }
  int district = municipalities[start].number / 100;
  int end = start;
  while (end < current_count && municipalities[end].number / 100 == district) {
    end++;
  }
  int rows = (end - start - 1) / COLUMNS + 1;
  char title[8];
  snprintf(title, sizeof title, "OH%d", district);

  // Only the rows are weighed against the page, not the three heading lines.
  if (report_line + rows > PAGE_LINES) {
    page_header(out, title, false);
  } else {
    fprintf(out, "\r\n%s%s\r\n\r\n", margin, title);
    report_line += 3;
  }
  for (int row = 0; row < rows; row++) {
    for (int column = 0; column < COLUMNS; column++) {
      int slot = start + row + column * rows;
      if (slot >= end) {
        continue;
      }
      if (column == 0) {
        fputs(margin, out);
      }
      fputs(format_entry(slot, ENTRY_WIDTH), out);
      if (column < COLUMNS - 1) {
        fputs("  ", out);
      }
    }
    report_newline(out, title);
  }
  return end;
}

void print_municipality_list(FILE* out) {
  report_page = 0;
  page_header(out, "SUOMEN KUNNAT", false);
  for (int slot = 0; slot < current_count;) {
    slot = print_district_group(out, slot);
  }
  fputs("\r\f", out);
  report_line++;
}
