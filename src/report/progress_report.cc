// The W report: each certificate's outlook, the account of the logs (logs_summary.cc), then
// each certificate's table and the hunt list for its next class.
#include "report/progress_report.h"

#include <cstring>
#include <vector>

#include "log/bands.h"
#include "log/progress.h"
#include "report/logs_summary.h"
#include "report/paged_output.h"
#include "report/report_lists.h"
#include "report/requirements.h"
#include "report/table_drawing.h"

namespace {

const int TABLE_RIGHT_EDGE = 79;
const int TABLE_COLUMNS = 4;
const int ONE_CLASS_WIDTH = 10;
const int THREE_CLASS_WIDTH = 12;
const char CLASS_NAMES[MAX_CLASSES][4] = {"III", "II", "I"};
const char CLASS_HEADING[] = "III  II   I";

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

// The municipalities of one district in three columns filled top to bottom.
void print_district_columns(FILE* out, const municipality_register& registry, int district,
                            const int* slots, int n) {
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
      fputs(format_entry(registry, slots[k], ENTRY_WIDTH, text), out);
      if (column < COLUMNS - 1) {
        fputs("  ", out);
      }
    }
    fputs("\r\n", out);
  }
}

// The contacts of a municipality to chase shown on its line, the earliest first.
const int CHASED_CONTACTS = 3;
const int CHASE_COLUMN = MARGIN_LENGTH + ENTRY_WIDTH + 2;

// The earlier of two contacts on the list to chase: by date, then by time where both give one
// (on one day a contact without a time keeps its place in the logs).
bool chased_before(const log_contact& a, const log_contact& b) {
  if (a.date != b.date) {
    return earlier_contact(a, b);
  }
  return a.time != NO_TIME && b.time != NO_TIME && a.time < b.time;
}

// The contacts to chase of one municipality: how many, and the earliest of them.
struct chased_contacts {
  int count;
  int first[CHASED_CONTACTS];
};

// Keeps a contact among the earliest few, a later one of the same date after the earlier.
void keep_chased(const log_book& book, chased_contacts& chased, int index) {
  int kept = chased.count < CHASED_CONTACTS ? chased.count : CHASED_CONTACTS;
  chased.count++;
  int at = kept;
  while (at > 0 && chased_before(book.contacts[index], book.contacts[chased.first[at - 1]])) {
    if (at < CHASED_CONTACTS) {
      chased.first[at] = chased.first[at - 1];
    }
    at--;
  }
  if (at < CHASED_CONTACTS) {
    chased.first[at] = index;
  }
}

// The contacts that count for each municipality worked but not yet confirmed, of the own
// district shown, in one pass over the logs. An aurora certificate counts a municipality's
// contacts from itself only where it has none from elsewhere: those are kept apart.
void find_contacts_to_chase(const log_book& book, const certificate& record,
                            const certificate_progress& progress,
                            std::vector<chased_contacts>& elsewhere,
                            std::vector<chased_contacts>& itself) {
  elsewhere.assign(MAX_MUNICIPALITIES, chased_contacts{});
  itself.assign(MAX_MUNICIPALITIES, chased_contacts{});
  for (size_t i = 0; i < book.contacts.size(); i++) {
    const log_contact& contact = book.contacts[i];
    int slot = contact.slot;
    if (slot < 0 || slot >= MAX_MUNICIPALITIES || progress.status[slot] != WORKED ||
        (contact.flags & CONTACT_DUPLICATE) != 0 ||
        own_group_of(book, contact) != progress.own_group || !contact_counts(contact, record)) {
      continue;
    }
    bool from_itself = record.kind == KIND_AURORA && own_slot_of(book, contact) == slot;
    keep_chased(book, (from_itself ? itself : elsewhere)[slot], static_cast<int>(i));
  }
}

// What the logs tell of the station's own confirmation of a contact: whether a card is
// still to be sent or the other station's is waited for.
const char* sent_text(const log_contact& contact) {
  bool card = (contact.flags & CONTACT_CARD_SENT) != 0;
  bool lotw = (contact.flags & CONTACT_LOTW_SENT) != 0;
  if (card) {
    return lotw ? "kortti ja LoTW l\x84hetetty" : "kortti l\x84hetetty";
  }
  if (lotw) {
    return "LoTW:hen l\x84hetetty";
  }
  return (contact.flags & CONTACT_SENT_TOLD) != 0 ? "l\x84het\x84 kortti" : "";
}

// A municipality to be confirmed and its contacts ("OH2ABC 5.1.2024 12.05 20m CW (kortti
// lähetetty)"), as many on a line as fit, the rest on lines under the first; "+N" for those not
// shown.
void print_chased(FILE* out, const log_book& book, const municipality_register& registry,
                  const chased_contacts& chased, int slot) {
  int count = chased.count;
  const int* indexes = chased.first;
  entry_text entry;
  fprintf(out, "%s%s  ", margin, format_entry(registry, slot, ENTRY_WIDTH, entry));
  int used = CHASE_COLUMN;
  int shown = count < CHASED_CONTACTS ? count : CHASED_CONTACTS;
  for (int i = 0; i <= shown; i++) {
    char text[LINE_WIDTH + 1];
    if (i < shown) {
      const log_contact& contact = book.contacts[indexes[i]];
      char date[16] = "?";
      if (contact.date != 0) {
        format_log_date(contact.date, date, sizeof date);
      }
      char time[8];
      format_log_time(contact.time, time, sizeof time);
      const char* mode = mode_of(book, contact.mode);
      const char* sent = sent_text(contact);
      snprintf(text, sizeof text, "%s %s%s%s %s%s%s%s%s%s%s", text_of(book, contact.call), date,
               time[0] != 0 ? " " : "", time, band_name(contact.band), mode[0] != 0 ? " " : "",
               mode, sent[0] != 0 ? " (" : "", sent, sent[0] != 0 ? ")" : "",
               i + 1 < shown ? "," : "");
    } else if (count > shown) {
      snprintf(text, sizeof text, "+%d", count - shown);
    } else {
      break;
    }
    int length = static_cast<int>(strlen(text));
    if (used > CHASE_COLUMN && used + 1 + length > LINE_WIDTH) {
      fputs("\r\n", out);
      print_spaces(out, CHASE_COLUMN);
      used = CHASE_COLUMN;
    }
    // A contact longer than a line's room (a long call and mode) is cut to the line.
    if (CHASE_COLUMN + length > LINE_WIDTH) {
      length = LINE_WIDTH - CHASE_COLUMN;
      text[length] = 0;
    }
    if (used > CHASE_COLUMN) {
      fputc(' ', out);
      used++;
    }
    fputs(text, out);
    used += length;
  }
  fputs("\r\n", out);
}

// What the next class still needs: the municipalities short of each district's minimum, and
// those the total needs beyond them, from any district.
struct shortfall {
  int next;  // the class, as the minimums' column
  int districts[DISTRICT_TOTAL];
  int beyond;
  int in_all() const {
    int all = beyond;
    for (int lacking : districts) {
      all += lacking;
    }
    return all;
  }
};

shortfall shortfall_of(const certificate& record, const certificate_progress& progress) {
  shortfall what{};
  what.next = progress.reached + 1;
  int total = 0;
  int districts = 0;
  if (record.kind == KIND_MUNICIPALITY) {
    for (int district = 0; district < DISTRICT_TOTAL; district++) {
      what.districts[district] = progress.missing[district][what.next];
      districts += what.districts[district];
    }
    total = progress.missing[DISTRICT_TOTAL][what.next];
  } else if (progress.own_group != OWN_DISTRICT_UNKNOWN) {
    total = progress.missing[progress.own_group][what.next];
  }
  what.beyond = total > districts ? total - districts : 0;
  return what;
}

// Whether the next class is there to hunt for: not past the highest, and with a minimum to
// hold the confirmed municipalities against.
bool has_next_class(const certificate& record, const certificate_progress& progress) {
  return progress.reached + 1 < record.class_count &&
         !(record.kind == KIND_AURORA && progress.own_group == OWN_DISTRICT_UNKNOWN);
}

// The districts whose municipalities count toward the next class: those short of their
// minimum, and every one where the total is short beyond them.
bool hunted(const shortfall& what, int district) {
  return what.beyond > 0 || what.districts[district] > 0;
}

// The municipalities worked but not confirmed that would count toward the next class.
int to_confirm(const municipality_register& registry, const certificate_progress& progress,
               const shortfall& what) {
  int count = 0;
  for (int slot = 0; slot < registry.current_count; slot++) {
    count +=
        progress.status[slot] == WORKED && hunted(what, district_of(registry.municipalities[slot]))
            ? 1
            : 0;
  }
  return count;
}

void print_shortfall(FILE* out, const certificate& record, const shortfall& what) {
  if (record.class_count == MAX_CLASSES) {
    fprintf(out, "\r\nLuokkaan %s puuttuu:\r\n", CLASS_NAMES[what.next]);
  } else {
    fputs("\r\nTodisteesta puuttuu:\r\n", out);
  }
  bool districts = false;
  for (int district = 0; district < DISTRICT_TOTAL; district++) {
    int lacking = what.districts[district];
    if (lacking > 0) {
      fprintf(out, "%sOH%d: viel\x84 %d %s\r\n", margin, district, lacking,
              word_for(lacking, "kunta", "kuntaa"));
      districts = true;
    }
  }
  if (what.beyond > 0) {
    fprintf(out, "%s%s %d %s mist\x84 tahansa piirist\x84\r\n", margin,
            districts ? "Lis\x84ksi viel\x84" : "Viel\x84", what.beyond,
            word_for(what.beyond, "kunta", "kuntaa"));
  }
}

// A list of municipalities still to be worked is given as counts by district where any of
// them would do and they are many times what is needed: more than this many times the
// municipalities the total needs beyond the districts' minimums, and more than LONGEST_LIST.
const int MANY_TIMES = 5;
const int LONGEST_LIST = 20;

// The municipalities still to be worked toward the next class. Those of the districts short of
// their own minimum are named; those of the others too, unless any of them would do and they
// are many more than the total needs: then only their counts, district by district.
void print_unworked(FILE* out, const municipality_register& registry,
                    const certificate_progress& progress, const shortfall& what) {
  int unworked[DISTRICT_TOTAL] = {};
  int unworked_elsewhere = 0;
  for (int slot = 0; slot < registry.current_count; slot++) {
    int district = district_of(registry.municipalities[slot]);
    if (progress.status[slot] == NOT_WORKED && hunted(what, district)) {
      unworked[district]++;
      unworked_elsewhere += what.districts[district] > 0 ? 0 : 1;
    }
  }
  bool counted_only =
      unworked_elsewhere > MANY_TIMES * what.beyond && unworked_elsewhere > LONGEST_LIST;
  bool heading = false;
  bool named = false;
  for (int district = 0; district < DISTRICT_TOTAL; district++) {
    if (unworked[district] == 0 || (counted_only && what.districts[district] == 0)) {
      continue;
    }
    int slots[MAX_MUNICIPALITIES];
    int n = 0;
    for (int slot = 0; slot < registry.current_count; slot++) {
      if (district_of(registry.municipalities[slot]) == district &&
          progress.status[slot] == NOT_WORKED) {
        slots[n++] = slot;
      }
    }
    if (!heading) {
      fputs("\r\nWorkkimatta:\r\n", out);
      heading = true;
    }
    print_district_columns(out, registry, district, slots, n);
    named = true;
  }
  if (!counted_only) {
    return;
  }
  if (!heading) {
    fputs("\r\nWorkkimatta:\r\n", out);
  }
  fprintf(out, "\r\n%s%s\r\n\r\n", margin,
          named ? "Muista piireist\x84 k\x84y mik\x84 tahansa kunta; niiss\x84 workkimatta:"
                : "Mik\x84 tahansa kunta k\x84y; workkimatta piireitt\x84in:");
  cell_list list{};
  for (int district = 0; district < DISTRICT_TOTAL; district++) {
    if (unworked[district] > 0 && what.districts[district] == 0) {
      char text[ENTRY_WIDTH + 1];
      snprintf(text, sizeof text, "OH%d: %d %s", district, unworked[district],
               word_for(unworked[district], "kunta", "kuntaa"));
      list_cell(out, list, text);
    }
  }
  end_list(out, list);
}

// The hunt list for the next class: the shortfall, then the municipalities worked but not
// confirmed that would count, with the contacts to chase (a card or a LoTW match is all they
// need), then those still to be worked, in the districts that are short (in every district
// where the total is).
void print_hunt_list(FILE* out, const log_book& book, const municipality_register& registry,
                     const certificate& record, const certificate_progress& progress) {
  if (!has_next_class(record, progress)) {
    return;
  }
  shortfall what = shortfall_of(record, progress);
  print_shortfall(out, record, what);
  std::vector<chased_contacts> elsewhere;
  std::vector<chased_contacts> itself;
  find_contacts_to_chase(book, record, progress, elsewhere, itself);
  bool heading = false;
  for (int district = 0; district < DISTRICT_TOTAL; district++) {
    bool district_heading = false;
    for (int slot = 0; slot < registry.current_count && hunted(what, district); slot++) {
      if (district_of(registry.municipalities[slot]) != district ||
          progress.status[slot] != WORKED) {
        continue;
      }
      if (!heading) {
        fputs("\r\nKuittaa n\x84m\x84 (workittu, kuittausta ei viel\x84 ole; ajat UTC):\r\n", out);
        heading = true;
      }
      if (!district_heading) {
        fprintf(out, "\r\n%sOH%d\r\n\r\n", margin, district);
        district_heading = true;
      }
      const std::vector<chased_contacts>& from = elsewhere[slot].count > 0 ? elsewhere : itself;
      print_chased(out, book, registry, from[slot], slot);
    }
  }
  print_unworked(out, registry, progress, what);
}

const char* result_text(const certificate& record, const certificate_progress& progress) {
  if (progress.reached < 0) {
    return "ei viel\x84 saavutettu";
  }
  return record.class_count == MAX_CLASSES ? "saavutettu luokka" : "saavutettu";
}

// The other own districts that have contacts, and what each reaches on its own.
void print_other_districts(FILE* out, const certificate& record, const progress_tables& tables) {
  bool any = false;
  for (int group = 0; group < OWN_GROUPS; group++) {
    const certificate_progress& other = tables.groups[group];
    // The contacts of an unknown own district are named in the report's first part.
    if (group == tables.shown || group == OWN_DISTRICT_UNKNOWN || other.contacts == 0) {
      continue;
    }
    fputs(any ? "; " : "Muista omista OH-piireist\x84: ", out);
    any = true;
    fprintf(out, "OH%d %d %s, %s", group, other.contacts, contacts_word(other.contacts),
            result_text(record, other));
    if (other.reached >= 0 && record.class_count == MAX_CLASSES) {
      fprintf(out, " %s", CLASS_NAMES[other.reached]);
    }
  }
  if (any) {
    fputs("\r\n", out);
  }
}

// One line of the report's opening summary: the class reached, and what the next one lacks.
void print_outlook(FILE* out, const municipality_register& registry, const certificate& record,
                   const certificate_progress& progress) {
  fprintf(out, "%s: ", record.name);
  bool classes = record.class_count == MAX_CLASSES;
  if (progress.own_group == OWN_DISTRICT_UNKNOWN) {
    fputs("oma OH-piiri ei tiedossa, luokkaa ei voi laskea\r\n", out);
    return;
  }
  if (progress.reached + 1 >= record.class_count) {
    if (classes) {
      fprintf(out, "korkein luokka %s saavutettu\r\n", CLASS_NAMES[progress.reached]);
    } else {
      fputs("saavutettu\r\n", out);
    }
    return;
  }
  shortfall what = shortfall_of(record, progress);
  int lacking = what.in_all();
  if (!classes) {
    fputs("ei viel\x84 saavutettu; puuttuu", out);
  } else if (progress.reached < 0) {
    fprintf(out, "ei viel\x84 luokkaa; luokkaan %s puuttuu", CLASS_NAMES[what.next]);
  } else {
    fprintf(out, "luokka %s; luokkaan %s puuttuu", CLASS_NAMES[progress.reached],
            CLASS_NAMES[what.next]);
  }
  fprintf(out, " %d %s, kuittaamatta %d\r\n", lacking, word_for(lacking, "kunta", "kuntaa"),
          to_confirm(registry, progress, what));
}

void print_certificate(FILE* out, const log_book& book, const municipality_register& registry,
                       const certificate& record, progress_tables& tables) {
  count_certificate(book, registry, record, tables);
  const certificate_progress& progress = shown_progress(tables);
  fprintf(out, "\r\nTodiste %s\r\n", record.name);
  if (progress.own_group == OWN_DISTRICT_UNKNOWN) {
    // All contacts of a certificate must be made from one district, which is not known here.
    fputs(
        "Oma OH-piiri ei tiedossa, joten luokkaa ei voi laskea: anna oma kunta oman\r\n"
        "aseman tiedoissa (O) tai lokiohjelmassa kuntanumerona (MY_STATE).\r\n",
        out);
  } else {
    fprintf(out, "Oma OH-piiri OH%d\r\n", progress.own_group);
  }
  print_other_districts(out, record, tables);
  print_table(out, record, progress);
  print_result(out, record, progress);
  print_hunt_list(out, book, registry, record, progress);
  fputs("\f", out);
}

}  // namespace

void print_progress_report(FILE* out, const log_book& book, const municipality_register& registry,
                           const certificate_set& set, progress_tables& tables) {
  fputs("WORKKIMISTIEDOT\r\n\r\n", out);
  for (int i = 0; i < set.certificate_count; i++) {
    count_certificate(book, registry, set.certificates[i], tables);
    print_outlook(out, registry, set.certificates[i], shown_progress(tables));
  }
  if (set.certificate_count > 0) {
    fputs("\r\n", out);
  }
  print_logs_summary(out, book, registry);
  if (set.certificate_count == 0) {
    fputs("\r\nTiedot todisteista puuttuvat!\r\n\f", out);
    return;
  }
  for (int i = 0; i < set.certificate_count; i++) {
    print_certificate(out, book, registry, set.certificates[i], tables);
  }
}
