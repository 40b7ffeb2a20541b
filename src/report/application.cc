#include "report/application.h"

#include <algorithm>
#include <cstring>

#include "log/bands.h"
#include "log/progress.h"
#include "report/paged_output.h"
#include "report/requirements.h"

namespace {

const char CLASS_NAMES[MAX_CLASSES][4] = {"III", "II", "I"};
const int LABEL_WIDTH = 18;
const int LINE_WIDTH = 79;  // as the printer's line
// The lines from the closing sentence to the checkers' signatures, kept on one page.
const int SIGNATURE_LINES = 9;

// The application's pages: each headed by the applicant's call and the certificate, and a
// district that goes on from one page to the next headed again.
struct application_pages {
  report_page_state page;
  char title[LOG_CALL_CAPACITY + MAX_CERTIFICATE_NAME + 24];
  int district;  // the district whose lines are being written, -1 for none, -2 for all
  bool own_column;
};

void column_heading(FILE* out, const application_pages& pages) {
  fprintf(out, "%-24s%-16s%-11s%-7s%-11s%s%s", "Kunta", "Tunnus", "P\x84iv\x84ys", "Bandi",
          cert_keywords[KEYWORD_MODE], pages.own_column ? "Vahv. " : "Vahv.",
          pages.own_column ? "Oma" : "");
}

void end_line(FILE* out, application_pages& pages);

// A page that goes on with the list of contacts is headed by its columns and the district.
void next_page(FILE* out, application_pages& pages) {
  page_header(out, pages.page, pages.title, true);
  if (pages.district == -1) {
    return;
  }
  column_heading(out, pages);
  end_line(out, pages);
  if (pages.district >= 0) {
    fprintf(out, "OH%d (jatkuu)", pages.district);
    end_line(out, pages);
  }
}

void end_line(FILE* out, application_pages& pages) {
  fputs("\r\n", out);
  pages.page.report_line++;
  if (pages.page.report_line > PAGE_LINES) {
    next_page(out, pages);
  }
}

// Starts a new page unless lines more lines fit on this one.
void keep_together(FILE* out, application_pages& pages, int lines) {
  if (pages.page.report_line + lines - 1 > PAGE_LINES) {
    next_page(out, pages);
  }
}

// A value as long as the line has room for.
void labelled(FILE* out, application_pages& pages, const char* label, const char* value) {
  fprintf(out, "%-*s%.*s", LABEL_WIDTH, label, LINE_WIDTH - LABEL_WIDTH, value);
  end_line(out, pages);
}

void print_applicant(FILE* out, application_pages& pages, const municipality_register& registry,
                     const applicant& who) {
  labelled(out, pages, "Tunnus", who.call);
  labelled(out, pages, "Nimi", who.name);
  labelled(out, pages, "Osoite", who.address);
  labelled(out, pages, "Postitoimipaikka", who.post_office);
  if (who.municipality_slot < 0) {
    labelled(out, pages, "Oma kunta", "ei tiedossa");
    return;
  }
  const municipality& own = registry.municipalities[who.municipality_slot];
  char text[48];
  snprintf(text, sizeof text, "%03d %s, OH%d", own.number, own.name, district_of(own));
  labelled(out, pages, "Oma kunta", text);
}

void print_rules(FILE* out, application_pages& pages, const certificate& record,
                 const certificate_progress& progress) {
  end_line(out, pages);
  labelled(out, pages, "Todiste", record.name);
  for (int keyword : {KEYWORD_SINCE, KEYWORD_OP_CLASS, KEYWORD_MODE, KEYWORD_BAND}) {
    char text[32];
    labelled(out, pages, cert_keywords[keyword],
             requirement_text(record, keyword, text, sizeof text));
  }
  if (progress.own_group == OWN_DISTRICT_UNKNOWN) {
    labelled(out, pages, "Oma OH-piiri", "ei tiedossa");
  } else {
    char text[8];
    snprintf(text, sizeof text, "OH%d", progress.own_group);
    labelled(out, pages, "Oma OH-piiri", text);
  }
  // A certificate of one class has no class to apply for.
  if (record.class_count == MAX_CLASSES && progress.reached >= 0) {
    labelled(out, pages, "Haettava luokka", CLASS_NAMES[progress.reached]);
  }
}

// What the contact lines show: each contact's own municipality where they were made from
// more than one, and which confirmations the award manager gets to check.
struct contact_columns {
  bool own_municipalities;
  bool cards;
  bool lotw;
};

contact_columns columns_of(const log_book& book, const certificate_progress& progress,
                           int municipalities) {
  contact_columns columns{};
  int first_own = OWN_SLOT_UNKNOWN - 1;
  for (int slot = 0; slot < municipalities; slot++) {
    int index = progress.first_confirmed[slot];
    if (index < 0) {
      continue;
    }
    const log_contact& contact = book.contacts[index];
    bool lotw = (contact.flags & CONTACT_LOTW) != 0;
    columns.lotw = columns.lotw || lotw;
    columns.cards = columns.cards || !lotw;
    int own = own_slot_of(book, contact);
    if (first_own == OWN_SLOT_UNKNOWN - 1) {
      first_own = own;
    }
    columns.own_municipalities = columns.own_municipalities || own != first_own;
  }
  return columns;
}

// One confirmed municipality and the contact that counts for it; the one contact an aurora
// certificate allows from the municipality itself is marked on a line of its own.
void print_contact_line(FILE* out, application_pages& pages, const municipality_register& registry,
                        const log_book& book, const contact_columns& columns, int slot,
                        int contact_index, bool from_itself) {
  const municipality& place = registry.municipalities[slot];
  const log_contact& contact = book.contacts[contact_index];
  char when[16];
  format_log_date(contact.date, when, sizeof when);
  const char* confirmation = (contact.flags & CONTACT_LOTW) != 0 ? "LoTW" : "QSL";
  fprintf(out, "%03d %-19s %-15s %-10s %-6s %-10s %s", place.number, place.name,
          text_of(book, contact.call), contact.date != 0 ? when : "?", band_name(contact.band),
          mode_of(book, contact.mode), confirmation);
  if (columns.own_municipalities) {
    int own = own_slot_of(book, contact);
    print_spaces(out, 6 - static_cast<int>(strlen(confirmation)));
    if (own >= 0) {
      fprintf(out, "%03d", registry.municipalities[own].number);
    } else {
      fputc('?', out);
    }
  }
  end_line(out, pages);
  if (from_itself) {
    fputs("    (oma kunta)", out);
    end_line(out, pages);
  }
}

// The confirmed municipalities of one district (or all, for district -1), sorted by the call
// of the contact shown for each, as the awards ask. Returns how many.
int print_confirmed(FILE* out, application_pages& pages, const municipality_register& registry,
                    const log_book& book, const certificate_progress& progress,
                    const contact_columns& columns, int district) {
  int slots[MAX_MUNICIPALITIES];
  int n = 0;
  for (int slot = 0; slot < registry.current_count; slot++) {
    bool in_district = district < 0 || district_of(registry.municipalities[slot]) == district;
    if (progress.first_confirmed[slot] >= 0 && in_district) {
      slots[n++] = slot;
    }
  }
  int own = progress.own_municipality_slot;
  std::sort(slots, slots + n, [&](int a, int b) {
    if ((a == own) != (b == own)) {
      return b == own;  // the contact from the municipality itself last
    }
    int by_call = strcmp(text_of(book, book.contacts[progress.first_confirmed[a]].call),
                         text_of(book, book.contacts[progress.first_confirmed[b]].call));
    return by_call != 0 ? by_call < 0 : a < b;
  });
  for (int i = 0; i < n; i++) {
    print_contact_line(out, pages, registry, book, columns, slots[i],
                       progress.first_confirmed[slots[i]], slots[i] == own);
  }
  return n;
}

void print_signatures(FILE* out, application_pages& pages, const contact_columns& columns) {
  pages.district = -1;
  keep_together(out, pages, SIGNATURE_LINES);
  const char* checked = "QSL-kortit";
  if (columns.lotw) {
    checked = columns.cards ? "QSL-kortit ja LoTW-vahvistukset" : "LoTW-vahvistukset";
  }
  const char ASSURANCE[] =
      "Vakuutan, ett\x84 yll\x84 luetellut yhteydet on pidetty todisteen s\x84\x84nt\x94jen "
      "mukaisesti";
  const char* const lines[] = {
      "",
      ASSURANCE,
      nullptr,
      "",
      "P\x84iv\x84ys ____________________   Allekirjoitus ________________________________",
      "",
      "Tarkastaneet:",
      "",
      "________________________________   ________________________________",
  };
  for (const char* line : lines) {
    if (line == nullptr) {
      fprintf(out, "ja ett\x84 niiden %s ovat tarkastettavissa.", checked);
    } else {
      fputs(line, out);
    }
    end_line(out, pages);
  }
}

// "Yht.: 2 kuntaa, vaaditaan ..." and the like: a count of municipalities against minimums.
void print_count(FILE* out, application_pages& pages, const char* label, int count,
                 const certificate& record, int row, const char* after) {
  char minimums[32];
  requirement_text(record, KEYWORD_FIRST_DISTRICT + row, minimums, sizeof minimums);
  fprintf(out, "%s: %d %s, vaaditaan %s%s", label, count, word_for(count, "kunta", "kuntaa"),
          minimums, after);
  end_line(out, pages);
}

}  // namespace

void print_application(FILE* out, const log_book& book, const municipality_register& registry,
                       const certificate& record, const applicant& who, progress_tables& tables) {
  count_certificate(book, registry, record, tables);
  const certificate_progress& progress = shown_progress(tables);
  application_pages pages{};
  pages.district = -1;
  snprintf(pages.title, sizeof pages.title, "TODISTEHAKEMUS %s %s", who.call, record.name);
  page_header(out, pages.page, pages.title, false);
  print_applicant(out, pages, registry, who);
  print_rules(out, pages, record, progress);
  contact_columns columns = columns_of(book, progress, registry.current_count);
  pages.own_column = columns.own_municipalities;
  end_line(out, pages);
  column_heading(out, pages);
  end_line(out, pages);
  if (record.kind == KIND_MUNICIPALITY) {
    for (int district = 0; district < DISTRICT_TOTAL; district++) {
      // A district's heading is not left alone at the foot of a page.
      pages.district = -2;
      keep_together(out, pages, 3);
      end_line(out, pages);
      fprintf(out, "OH%d", district);
      pages.district = district;
      end_line(out, pages);
      int count = print_confirmed(out, pages, registry, book, progress, columns, district);
      char label[8];
      snprintf(label, sizeof label, "OH%d", district);
      print_count(out, pages, label, count, record, district, "");
    }
    pages.district = -1;
    end_line(out, pages);
    print_count(out, pages, "Yht.", progress.confirmed[DISTRICT_TOTAL], record, DISTRICT_TOTAL, "");
  } else {
    pages.district = -2;
    end_line(out, pages);
    int count = print_confirmed(out, pages, registry, book, progress, columns, -1);
    pages.district = -1;
    end_line(out, pages);
    if (progress.own_group == OWN_DISTRICT_UNKNOWN) {
      fprintf(out, "Yht.: %d %s, oman OH-piirin vaatimus ei tiedossa", count,
              word_for(count, "kunta", "kuntaa"));
      end_line(out, pages);
    } else {
      char district[8];
      snprintf(district, sizeof district, " (OH%d)", progress.own_group);
      print_count(out, pages, "Yht.", count, record, progress.own_group, district);
    }
  }
  print_signatures(out, pages, columns);
  fputs("\f", out);
}
