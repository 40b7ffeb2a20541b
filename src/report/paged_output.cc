#include "report/paged_output.h"

#include <cstring>

const char margin[MARGIN_LENGTH + 1] = "     ";
int16_t report_page = 0;
int16_t report_line = 0;

namespace {
const char CONTINUED[] = " (jatkuu)";
const int CONTINUED_LENGTH = sizeof CONTINUED - 1;
const int PAGE_NUMBER_COLUMN = 71;
}  // namespace

void page_header(FILE* out, const char* title, bool continued) {
  if (report_page != 0) {
    fputc('\f', out);
  }
  report_page++;
  fprintf(out, "%s%s", margin, title);
  if (continued) {
    fputs(CONTINUED, out);
  }
  print_spaces(out, PAGE_NUMBER_COLUMN - MARGIN_LENGTH - static_cast<int>(strlen(title)) -
                        (continued ? CONTINUED_LENGTH : 0));
  fprintf(out, "sivu %d\r\n\r\n", report_page);
  report_line = 3;
}

void report_newline(FILE* out, const char* title) {
  fputs("\r\n", out);
  report_line++;
  if (report_line > PAGE_LINES) {
    page_header(out, title, true);
  }
}

void print_spaces(FILE* out, int n) {
  for (; n > 0; n--) {
    fputc(' ', out);
  }
}
