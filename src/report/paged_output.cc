/*
 * Keeps the page and line counters in step with the output. report_newline counts a line and opens
 * a continued page past PAGE_LINES. Callers that write line ends themselves must add them to
 * report_line.
 */
#include "report/paged_output.h"

#include <cstring>

const char margin[MARGIN_LENGTH + 1] = "     ";

namespace {
const char CONTINUED[] = " (jatkuu)";
const int CONTINUED_LENGTH = sizeof CONTINUED - 1;
const int PAGE_NUMBER_COLUMN = 71;
}  // namespace

void page_header(FILE* out, report_page_state& page, const char* title, bool continued) {
  if (page.report_page != 0) {
    fputc('\f', out);
  }
  page.report_page++;
  fprintf(out, "%s%s", margin, title);
  if (continued) {
    fputs(CONTINUED, out);
  }
  // A title that reaches the number's column leaves no gap before it.
  print_spaces(out, PAGE_NUMBER_COLUMN - MARGIN_LENGTH - static_cast<int>(strlen(title)) -
                        (continued ? CONTINUED_LENGTH : 0));
  fprintf(out, "sivu %d\r\n\r\n", page.report_page);
  page.report_line = 3;
}

void report_newline(FILE* out, report_page_state& page, const char* title) {
  fputs("\r\n", out);
  page.report_line++;
  if (page.report_line > PAGE_LINES) {
    page_header(out, page, title, true);
  }
}

void print_spaces(FILE* out, int n) {
  for (; n > 0; n--) {
    fputc(' ', out);
  }
}
