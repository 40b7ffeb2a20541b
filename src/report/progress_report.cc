#include "report/progress_report.h"

#include <cstring>

#include "log/progress.h"
#include "report/paged_output.h"
#include "report/requirements.h"
#include "report/table_drawing.h"

namespace {

const int TABLE_RIGHT_EDGE = 79;
const int TABLE_COLUMNS = 4;
const int ONE_CLASS_WIDTH = 10;
const int THREE_CLASS_WIDTH = 12;
const int COLUMNS = 3;
const int ENTRY_WIDTH = 23;
const char* const CLASS_NAMES[MAX_CLASSES] = {"III", "II", "I"};
const char CLASS_HEADING[] = "III  II   I";

// Lists that run left to right in three columns under the left margin: one cell of text.
struct cell_list {
  int used;
};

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

void print_unplaced_calls(FILE* out, const log_book& book) {
  int contacts = 0;
  for (int i = 0; i < book.unplaced_count; i++) {
    contacts += (book.unplaced[i].flags & CONTACT_MATCHED) == 0 ? 1 : 0;
  }
  if (contacts == 0) {
    return;
  }
  fprintf(out,
          "\r\nYhteyksi\x84 Suomeen ilman kuntaa %d; tunnukset ja yhteyksien m\x84\x84r\x84t:\r\n",
          contacts);
  cell_list list{};
  for (int i = 0; i < book.unplaced_count;) {
    const char* call = book.unplaced[i].call;
    int count = 0;
    int next = i;
    for (; next < book.unplaced_count && strcmp(book.unplaced[next].call, call) == 0; next++) {
      count += (book.unplaced[next].flags & CONTACT_MATCHED) == 0 ? 1 : 0;
    }
    if (count > 0) {
      char text[ENTRY_WIDTH + LOG_CALL_CAPACITY];
      snprintf(text, sizeof text, "%s (%d)", call[0] != 0 ? call : "?", count);
      list_cell(out, list, text);
    }
    i = next;
  }
  end_list(out, list);
}

void print_unknown_numbers(FILE* out, const log_book& book) {
  int contacts = 0;
  for (int count : book.unknown_numbers) {
    contacts += count;
  }
  if (contacts == 0) {
    return;
  }
  fprintf(
      out,
      "\r\nYhteyksi\x84 kuntanumeroon, jota kuntaluettelo ei tunne nykyisen\x84 kuntana, %d:\r\n",
      contacts);
  cell_list list{};
  for (int number = 0; number < MUNICIPALITY_NUMBERS; number++) {
    if (book.unknown_numbers[number] > 0) {
      char text[ENTRY_WIDTH + 1];
      snprintf(text, sizeof text, "%03d (%d)", number, book.unknown_numbers[number]);
      list_cell(out, list, text);
    }
  }
  end_list(out, list);
}

void print_summary(FILE* out, const log_book& book) {
  fputs("WORKKIMISTIEDOT\r\n\r\n", out);
  for (int i = 0; i < book.file_count; i++) {
    fprintf(out, "Loki %s\r\n", book.files[i].name);
  }
  fprintf(out, "Yhteyksi\x84 %d, joista Suomeen %d; kunta tiedossa %d\r\n", book.records,
          book.in_finland, book.identified);
  if (book.last_date != 0) {
    char date[16];
    format_log_date(book.last_date, date, sizeof date);
    fprintf(out, "Viimeisin yhteys %s\r\n", date);
  }
  print_unplaced_calls(out, book);
  print_unknown_numbers(out, book);
  fprintf(out, "\r\nRikkin\x84isi\x84 tietueita %d\r\n", book.broken_records);
  if (book.left_out > 0) {
    fprintf(out, "Taulukot t\x84yttyiv\x84t: %d yhteytt\x84 j\x84i laskematta\r\n", book.left_out);
  }
}

// "%3d" numbers of the first count columns of a row, joined by one space.
void join_numbers(const int* numbers, int count, char* text, size_t capacity) {
  size_t used = 0;
  text[0] = 0;
  for (int j = 0; j < count && used < capacity; j++) {
    int written = snprintf(text + used, capacity - used, j == 0 ? "%3d" : " %3d", numbers[j]);
    used += written > 0 ? static_cast<size_t>(written) : 0;
  }
}

void table_row(FILE* out, const table_layout& layout, const char* label,
               const char* const cells[TABLE_COLUMNS]) {
  table_row_start(out, layout);
  table_label(out, layout, label);
  for (int col = 0; col < TABLE_COLUMNS; col++) {
    if (cells[col] == nullptr) {
      table_blank_cell(out, layout, col, TABLE_COLUMNS);
    } else {
      table_cell(out, cells[col], layout.column_width[col], col, TABLE_COLUMNS);
    }
  }
}

void district_row(FILE* out, const table_layout& layout, const certificate& record,
                  const certificate_progress& progress, int row, const char* label) {
  int counted = record.kind == KIND_MUNICIPALITY ? row : DISTRICT_TOTAL;
  char required[32];
  char worked[16];
  char confirmed[16];
  char missing[32];
  requirement_text(record, KEYWORD_FIRST_DISTRICT + row, required, sizeof required);
  snprintf(worked, sizeof worked, "%3d", progress.worked[counted]);
  snprintf(confirmed, sizeof confirmed, "%3d", progress.confirmed[counted]);
  join_numbers(progress.missing[row], record.class_count, missing, sizeof missing);
  const char* cells[TABLE_COLUMNS] = {required, worked, confirmed, missing};
  table_row(out, layout, label, cells);
}

void print_table(FILE* out, const certificate& record, const certificate_progress& progress) {
  table_layout layout{};
  layout.label_width = keyword_label_width();
  int classes_width = record.class_count == MAX_CLASSES ? THREE_CLASS_WIDTH : ONE_CLASS_WIDTH;
  layout.column_width[0] = classes_width;
  layout.column_width[1] = ONE_CLASS_WIDTH;
  layout.column_width[2] = ONE_CLASS_WIDTH;
  layout.column_width[3] = classes_width;
  int total = layout.label_width + 2;
  for (int width : layout.column_width) {
    total += width + 1;
  }
  layout.table_indent = TABLE_RIGHT_EDGE - total;

  table_border(out, layout, BOX_TOP_LEFT, BOX_TOP_JOIN, BOX_TOP_RIGHT, TABLE_COLUMNS);
  const char* const headings[TABLE_COLUMNS] = {"Vaaditaan", "Workittu", "Kuitattu", "Puuttuu"};
  table_row(out, layout, "", headings);
  if (record.class_count == MAX_CLASSES) {
    const char* const classes[TABLE_COLUMNS] = {CLASS_HEADING, nullptr, nullptr, CLASS_HEADING};
    table_row(out, layout, cert_keywords[KEYWORD_CLASSES], classes);
  }
  const char* const blanks[TABLE_COLUMNS] = {};
  table_row(out, layout, "", blanks);
  if (record.kind == KIND_MUNICIPALITY) {
    for (int row = 0; row < MINIMUM_ROWS; row++) {
      district_row(out, layout, record, progress, row, cert_keywords[KEYWORD_FIRST_DISTRICT + row]);
    }
  } else if (progress.own_group != OWN_DISTRICT_UNKNOWN) {
    district_row(out, layout, record, progress, progress.own_group,
                 cert_keywords[KEYWORD_FIRST_DISTRICT + progress.own_group]);
  } else {
    // Without an own district there is no minimum to hold the municipalities against.
    char worked[16];
    char confirmed[16];
    snprintf(worked, sizeof worked, "%3d", progress.worked[DISTRICT_TOTAL]);
    snprintf(confirmed, sizeof confirmed, "%3d", progress.confirmed[DISTRICT_TOTAL]);
    const char* const cells[TABLE_COLUMNS] = {nullptr, worked, confirmed, nullptr};
    table_row(out, layout, "OH?", cells);
  }
  table_border(out, layout, BOX_BOTTOM_LEFT, BOX_BOTTOM_JOIN, BOX_BOTTOM_RIGHT, TABLE_COLUMNS);
  fputs("\r\n\r\n", out);
}

void print_result(FILE* out, const certificate& record, const certificate_progress& progress) {
  if (progress.reached < 0) {
    fputs("Ei viel\x84 saavutettu\r\n", out);
  } else if (record.class_count == MAX_CLASSES) {
    fprintf(out, "Saavutettu luokka %s\r\n", CLASS_NAMES[progress.reached]);
  } else {
    fputs("Saavutettu\r\n", out);
  }
}

// The municipalities of one district still to be confirmed, in three columns filled top to
// bottom; one worked but not yet confirmed is marked with '*'.
void print_district_missing(FILE* out, const municipality_register& registry,
                            const certificate_progress& progress, int district) {
  int slots[MAX_MUNICIPALITIES];
  int n = 0;
  for (int slot = 0; slot < registry.current_count; slot++) {
    if (district_of(registry.municipalities[slot]) == district &&
        progress.status[slot] != CONFIRMED) {
      slots[n++] = slot;
    }
  }
  fprintf(out, "\r\n%sOH%d\r\n\r\n", margin, district);
  int rows = (n - 1) / COLUMNS + 1;
  entry_text text;
  for (int row = 0; row < rows && n > 0; row++) {
    for (int column = 0; column < COLUMNS; column++) {
      int k = row + column * rows;
      if (k >= n) {
        continue;
      }
      if (column == 0) {
        fputs(margin, out);
      }
      int slot = slots[k];
      fputc(progress.status[slot] == WORKED ? '*' : ' ', out);
      fputs(format_entry(registry, slot, ENTRY_WIDTH - 1, text), out);
      if (column < COLUMNS - 1) {
        fputs("  ", out);
      }
    }
    fputs("\r\n", out);
  }
}

void print_missing(FILE* out, const municipality_register& registry, const certificate& record,
                   const certificate_progress& progress) {
  int next = progress.reached + 1;
  if (next >= record.class_count) {
    return;
  }
  bool heading = false;
  for (int district = 0; district < DISTRICT_TOTAL; district++) {
    if (progress.confirmed[district] >= record.minimums[district][next]) {
      continue;
    }
    if (!heading) {
      if (record.class_count == MAX_CLASSES) {
        fprintf(out, "\r\nKuittaamatta luokkaan %s (* = workittu, kuittausta ei viel\x84 ole):\r\n",
                CLASS_NAMES[next]);
      } else {
        fputs("\r\nKuittaamatta (* = workittu, kuittausta ei viel\x84 ole):\r\n", out);
      }
      heading = true;
    }
    print_district_missing(out, registry, progress, district);
  }
}

void print_certificate(FILE* out, const log_book& book, const municipality_register& registry,
                       const certificate& record) {
  static certificate_progress progress;  // 4 kB: kept off the stack
  count_certificate(book, registry, record, progress);
  fprintf(out, "\r\nTodiste %s\r\n", record.name);
  if (progress.own_group == OWN_DISTRICT_UNKNOWN) {
    fputs("Oma OH-piiri ei tiedossa\r\n", out);
  } else {
    fprintf(out, "Oma OH-piiri OH%d\r\n", progress.own_group);
  }
  if (progress.other_groups_contacts > 0) {
    fprintf(out, "Muista omista OH-piireist\x84 %d yhteytt\x84 ei laskettu\r\n",
            progress.other_groups_contacts);
  }
  print_table(out, record, progress);
  print_result(out, record, progress);
  if (record.kind == KIND_MUNICIPALITY) {
    print_missing(out, registry, record, progress);
  }
  fputs("\f", out);
}

}  // namespace

void print_progress_report(FILE* out, const log_book& book, const municipality_register& registry,
                           const certificate_set& set) {
  print_summary(out, book);
  if (set.certificate_count == 0) {
    fputs("\r\nTiedot todisteista puuttuvat!\r\n\f", out);
    return;
  }
  for (int i = 0; i < set.certificate_count; i++) {
    print_certificate(out, book, registry, set.certificates[i]);
  }
}
