/*
 * Draws the pieces of a boxed table: borders, labels and cells. The layout must be filled in
 * before any drawing, as each piece takes its widths or indent from it. A row is its start, its
 * label, then its cells from left to right, each cell closing itself with a vertical line. A line
 * break comes before a row, not after it, so the caller ends the last line.
 */
#include "report/table_drawing.h"

#include <cstring>

#include "report/paged_output.h"

namespace {

const int ONE_CLASS_WIDTH = 10;
const int THREE_CLASS_WIDTH = 12;

void close_cell(FILE* out, int col, int ncols) {
  fputc(col < ncols - 1 ? BOX_INNER_VERTICAL : BOX_OUTER_VERTICAL, out);
}

}  // namespace

int keyword_label_width() {
  int width = 0;
  // An empty keyword ends the list, so cert_keywords must keep one as its last entry.
  for (int index = 0; cert_keywords[index][0] != 0; index++) {
    int length = static_cast<int>(strlen(cert_keywords[index]));
    if (length > width) {
      width = length;
    }
  }
  return width;
}

int column_widths(table_layout& layout, const certificate_set& set, int first, int end) {
  layout.label_width = keyword_label_width();
  // The 2 is for the lines on both sides of the label, and each column adds one for its closing
  // line. A label width of 15 with columns of 12 and 10 gives 17 + 13 + 11 = 41.
  int total = layout.label_width + 2;
  for (int i = first; i < end && i - first < MAX_TABLE_COLUMNS; i++) {
    const certificate& record = set.certificates[i];
    int width = record.class_count == MAX_CLASSES ? THREE_CLASS_WIDTH : ONE_CLASS_WIDTH;
    int name_length = static_cast<int>(strlen(record.name));
    if (name_length > width) {
      width = name_length;
    }
    layout.column_width[i - first] = width;
    total += width + 1;
  }
  return total;
}

void table_row_start(FILE* out, const table_layout& layout) {
  fputs("\r\n", out);
  print_spaces(out, layout.table_indent);
}

void table_border(FILE* out, const table_layout& layout, char left, char join, char right, int n) {
  if (n <= 0) {
    return;
  }
  table_row_start(out, layout);
  fputc(left, out);
  for (int i = 0; i <= n; i++) {
    int width = i == 0 ? layout.label_width : layout.column_width[i - 1];
    for (int k = 0; k < width; k++) {
      fputc(BOX_HORIZONTAL, out);
    }
    fputc(i < n ? join : right, out);
  }
}

void table_label(FILE* out, const table_layout& layout, const char* label) {
  fprintf(out, "%c%-*s%c", BOX_OUTER_VERTICAL, layout.label_width, label, BOX_INNER_VERTICAL);
}

void table_cell(FILE* out, const char* text, int width, int col, int ncols) {
  int length = static_cast<int>(strlen(text));
  // Longer text is cut to the width so that the vertical lines stay aligned.
  if (length > width) {
    fwrite(text, 1, static_cast<size_t>(width), out);
  } else {
    fputs(text, out);
    print_spaces(out, width - length);
  }
  close_cell(out, col, ncols);
}

void table_blank_cell(FILE* out, const table_layout& layout, int col, int ncols) {
  print_spaces(out, layout.column_width[col]);
  close_cell(out, col, ncols);
}
