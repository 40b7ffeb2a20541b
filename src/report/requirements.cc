#include "report/requirements.h"

#include "data/certificates.h"
#include "report/table_drawing.h"
#include "text/ascii.h"

namespace {

const int TABLE_RIGHT_EDGE = 79;
const char ANY[] = "Mik\x84 tahansa";
const char CLASS_HEADING[] = "III  II   I";

// The text of row keyword for one certificate; null for a blank cell.
const char* cell_text(const certificate& record, int keyword, char* text, size_t capacity) {
  switch (keyword) {
    case KEYWORD_CERTIFICATE:
      return record.name;
    case KEYWORD_SINCE:
      snprintf(text, capacity, "%d.%d.%d", record.since_day, record.since_month, record.since_year);
      return text;
    case KEYWORD_OP_CLASS:
      return record.op_class == 'P' ? "Perusluokka" : ANY;
    case KEYWORD_MODE:
      return ascii_upper(record.mode) == 'C' ? "CW" : ANY;
    case KEYWORD_BAND:
      switch (record.band) {
        case '*':
          return ANY;
        case 'V':
          return "\xF2 144 MHz";
        case 'U':
          return "\xF2 432 MHz";
        default:
          return "?";
      }
    case KEYWORD_MINIMUMS:
      return nullptr;
    case KEYWORD_CLASSES:
      return record.class_count == 1 ? nullptr : CLASS_HEADING;
    default: {
      const int16_t* row = record.minimums[keyword - KEYWORD_FIRST_DISTRICT];
      size_t used = 0;
      for (int j = 0; j < record.class_count && j < MAX_CLASSES && used < capacity; j++) {
        int written = snprintf(text + used, capacity - used, j == 0 ? "%3d" : " %3d", row[j]);
        used += written > 0 ? static_cast<size_t>(written) : 0;
      }
      return text;
    }
  }
}

void blank_row(FILE* out, const char* label, int columns) {
  table_row_start(out);
  table_label(out, label);
  for (int col = 0; col < columns; col++) {
    table_blank_cell(out, col, columns);
  }
}

}  // namespace

int print_requirement_table(FILE* out, int first, int end) {
  int columns = end - first;
  char kind = certificates[first].kind;
  table_indent = TABLE_RIGHT_EDGE - column_widths(first, end);
  int rows = kind == 'K' ? KEYWORD_COUNT : KEYWORD_COUNT - 1;
  for (int keyword = 0; keyword < rows; keyword++) {
    if (keyword == 0) {
      table_border(out, BOX_TOP_LEFT, BOX_TOP_JOIN, BOX_TOP_RIGHT, columns);
    }
    table_row_start(out);
    table_label(out, cert_keywords[keyword]);
    for (int col = 0; col < columns; col++) {
      char text[32];
      const char* cell = cell_text(certificates[first + col], keyword, text, sizeof text);
      if (cell == nullptr) {
        table_blank_cell(out, col, columns);
      } else {
        table_cell(out, cell, column_width[col], col, columns);
      }
    }
    if (keyword == KEYWORD_MINIMUMS) {
      blank_row(out, kind == 'K' ? "eri OH-piireist\x84" : "kuntia yhteens\x84", columns);
    }
    if (keyword == KEYWORD_CERTIFICATE || keyword == KEYWORD_BAND || keyword == KEYWORD_MINIMUMS ||
        keyword == KEYWORD_CLASSES) {
      blank_row(out, "", columns);
    }
    if (keyword == KEYWORD_CLASSES && kind == 'R') {
      blank_row(out, "oma OH-piiri", columns);
    }
  }
  table_border(out, BOX_BOTTOM_LEFT, BOX_BOTTOM_JOIN, BOX_BOTTOM_RIGHT, columns);
  fputs("\r\n\r\nKaikki yhteydet on pidett\x84v\x84 samasta OH-piirist\x84.", out);
  if (kind == 'R') {
    fputs("\r\nVain yhdess\x84 yhteydess\x84 saa oma kunta olla sama kuin vasta-aseman kunta.",
          out);
  }
  fputs("\r\n\f", out);
  return columns;
}

int print_requirements(FILE* out) {
  if (certificate_count == 0) {
    fputs("Tiedot todisteista puuttuvat!\r\n", out);
    return 0;
  }
  for (int first = 0; first < certificate_count;) {
    int end = first + 1;
    while (end < certificate_count && end - first < MAX_TABLE_COLUMNS &&
           certificates[end].kind == certificates[first].kind) {
      end++;
    }
    print_requirement_table(out, first, end);
    first = end;
  }
  return certificate_count;
}
