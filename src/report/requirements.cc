/*
 * Lays out certificate requirements as boxed tables, one column per certificate and one row per
 * keyword. The certificates are cut into runs of one kind, and each run becomes a table. For each
 * table the column widths are measured first, because the indent and every later row depend on
 * them; then each cell's text is fetched and drawn. The progress report takes its minimums from
 * the same cell text.
 */
#include "report/requirements.h"

#include "report/table_drawing.h"
#include "text/ascii.h"

namespace {

const int TABLE_RIGHT_EDGE = 79;
const char ANY[] = "Mik\x84 tahansa";
const char CLASS_HEADING[] = "III  II   I";

}  // namespace

// The result may point into the record, at a literal or at text, so it must be used before text is
// reused or goes out of scope. A null result means a blank cell.
const char* requirement_text(const certificate& record, int keyword, char* text, size_t capacity) {
  switch (keyword) {
    case KEYWORD_CERTIFICATE:
      return record.name;
    case KEYWORD_SINCE:
      snprintf(text, capacity, "%d.%d.%d", record.since_day, record.since_month, record.since_year);
      return text;
    case KEYWORD_OP_CLASS:
      return record.op_class == OP_CLASS_BASIC ? "Perusluokka" : ANY;
    case KEYWORD_MODE:
      return ascii_upper(record.mode) == MODE_CW ? "CW" : ANY;
    case KEYWORD_BAND:
      switch (record.band) {
        case BAND_ANY:
          return ANY;
        case BAND_144_MHZ_UP:
          return "\xF2 144 MHz";
        case BAND_432_MHZ_UP:
          return "\xF2 432 MHz";
        default:
          return "?";
      }
    case KEYWORD_MINIMUMS:
      return nullptr;
    case KEYWORD_CLASSES:
      return record.class_count == 1 ? nullptr : CLASS_HEADING;
    // The keyword must be KEYWORD_FIRST_DISTRICT or later, since the difference indexes minimums.
    // Values 5, 10 and 20 give "  5  10  20", whose right edges fall under those of CLASS_HEADING.
    // The progress report ignores the return value and reads text itself, so this case must go on
    // writing there.
    default: {
      const int16_t* row = record.minimums[keyword - KEYWORD_FIRST_DISTRICT];
      size_t used = 0;
      // snprintf returns the length it wanted, so used can pass capacity; the test then stops the
      // loop before capacity - used wraps around.
      for (int j = 0; j < record.class_count && j < MAX_CLASSES && used < capacity; j++) {
        int written = snprintf(text + used, capacity - used, j == 0 ? "%3d" : " %3d", row[j]);
        used += written > 0 ? static_cast<size_t>(written) : 0;
      }
      return text;
    }
  }
}

namespace {

void blank_row(FILE* out, const table_layout& layout, const char* label, int columns) {
  table_row_start(out, layout);
  table_label(out, layout, label);
  for (int col = 0; col < columns; col++) {
    table_blank_cell(out, layout, col, columns);
  }
}

}  // namespace

// The range must hold at least one certificate, and all of one kind, because the first one decides
// the rows and notes for the whole table.
int print_requirement_table(FILE* out, const certificate_set& set, int first, int end) {
  int columns = end - first;
  certificate_kind kind = set.certificates[first].kind;
  table_layout layout{};
  layout.table_indent = TABLE_RIGHT_EDGE - column_widths(layout, set, first, end);
  // An aurora certificate is worked within one's own OH district ("oma OH-piiri"), so the
  // minimum of a district is already its total: its table has no "Yht." row.
  int rows = kind == KIND_MUNICIPALITY ? KEYWORD_COUNT : KEYWORD_COUNT - 1;
  for (int keyword = 0; keyword < rows; keyword++) {
    if (keyword == 0) {
      table_border(out, layout, BOX_TOP_LEFT, BOX_TOP_JOIN, BOX_TOP_RIGHT, columns);
    }
    table_row_start(out, layout);
    table_label(out, layout, cert_keywords[keyword]);
    for (int col = 0; col < columns; col++) {
      char text[32];
      const char* cell =
          requirement_text(set.certificates[first + col], keyword, text, sizeof text);
      if (cell == nullptr) {
        table_blank_cell(out, layout, col, columns);
      } else {
        table_cell(out, cell, layout.column_width[col], col, columns);
      }
    }
    if (keyword == KEYWORD_MINIMUMS) {
      blank_row(out, layout,
                kind == KIND_MUNICIPALITY ? "eri OH-piireist\x84" : "kuntia yhteens\x84", columns);
    }
    if (keyword == KEYWORD_CERTIFICATE || keyword == KEYWORD_BAND || keyword == KEYWORD_MINIMUMS ||
        keyword == KEYWORD_CLASSES) {
      blank_row(out, layout, "", columns);
    }
    if (keyword == KEYWORD_CLASSES && kind == KIND_AURORA) {
      blank_row(out, layout, "oma OH-piiri", columns);
    }
  }
  table_border(out, layout, BOX_BOTTOM_LEFT, BOX_BOTTOM_JOIN, BOX_BOTTOM_RIGHT, columns);
  fputs("\r\n\r\nKaikki yhteydet on pidett\x84v\x84 samasta OH-piirist\x84.", out);
  if (kind == KIND_AURORA) {
    fputs("\r\nVain yhdess\x84 yhteydess\x84 saa oma kunta olla sama kuin vasta-aseman kunta.",
          out);
  }
  fputs("\r\n\f", out);
  return columns;
}

int print_requirements(FILE* out, const certificate_set& set) {
  if (set.certificate_count == 0) {
    fputs("Tiedot todisteista puuttuvat!\r\n", out);
    return 0;
  }
  for (int first = 0; first < set.certificate_count;) {
    // Starting one past first means each round takes at least one certificate, so the loop ends.
    // Only neighbours of the same kind share a table; the order of the set is kept.
    int end = first + 1;
    while (end < set.certificate_count && end - first < MAX_TABLE_COLUMNS &&
           set.certificates[end].kind == set.certificates[first].kind) {
      end++;
    }
    print_requirement_table(out, set, first, end);
    first = end;
  }
  return set.certificate_count;
}
