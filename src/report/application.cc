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

// The columns of a contact line, which fill the printer's line with the own municipality's.
const int MUNICIPALITY_WIDTH = 23;
const int CALL_WIDTH = 11;
const int DATE_WIDTH = 10;
const int TIME_WIDTH = 5;
const int BAND_WIDTH = 5;
const int MODE_WIDTH = 10;
const int CONFIRMATION_WIDTH = 5;

void column_heading(FILE* out, const application_pages& pages) {
  fprintf(out, "%-*s %-*s %-*s %-*s %-*s %-*s %s%s", MUNICIPALITY_WIDTH, "Kunta", CALL_WIDTH,
          "Tunnus", DATE_WIDTH, "P\x84iv\x84ys", TIME_WIDTH, "UTC", BAND_WIDTH, "Bandi", MODE_WIDTH,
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

// The own municipalities that the contacts listed were made from, in the register's order.
struct own_municipalities {
  int slots[MAX_MUNICIPALITIES];
  int count;
  bool unknown;  // a contact's own municipality is not known
};

void find_own_municipalities(const log_book& book, const certificate_progress& progress,
                             int municipalities, own_municipalities& own) {
  bool seen[MAX_MUNICIPALITIES] = {};
  own.count = 0;
  own.unknown = false;
  for (int slot = 0; slot < municipalities; slot++) {
    int index = progress.first_confirmed[slot];
    if (index < 0) {
      continue;
    }
    int from = own_slot_of(book, book.contacts[index]);
    if (from < 0 || from >= MAX_MUNICIPALITIES) {
      own.unknown = true;
    } else {
      seen[from] = true;
    }
  }
  for (int slot = 0; slot < MAX_MUNICIPALITIES; slot++) {
    if (seen[slot]) {
      own.slots[own.count++] = slot;
    }
  }
}

// Where the contacts were made from, and, where the applicant's own municipality is not
// among those, that too: an award manager would take the two for an error.
void print_contacts_made_from(FILE* out, application_pages& pages,
                              const municipality_register& registry, const applicant& who,
                              const own_municipalities& own) {
  if (own.count == 0) {
    if (own.unknown) {
      labelled(out, pages, "Yhteydet pidetty", "kunnasta, joka ei ole tiedossa");
    }
    return;
  }
  char text[LINE_WIDTH + 1];
  const size_t ROOM = LINE_WIDTH - LABEL_WIDTH;
  size_t used = static_cast<size_t>(
      snprintf(text, sizeof text, "%s", own.count > 1 || own.unknown ? "kunnista" : "kunnasta"));
  bool among = false;
  int shown = 0;
  for (int i = 0; i < own.count; i++) {
    const municipality& place = registry.municipalities[own.slots[i]];
    among = among || own.slots[i] == who.municipality_slot;
    char entry[MAX_NAME_LENGTH + 16];
    snprintf(entry, sizeof entry, "%s %03d %s", i > 0 ? "," : "", place.number, place.name);
    // Room for " ja 999 muusta" after the last that fits.
    if (used + strlen(entry) + (i + 1 < own.count ? 14 : 0) > ROOM && shown > 0) {
      continue;
    }
    used += static_cast<size_t>(snprintf(text + used, sizeof text - used, "%s", entry));
    shown++;
  }
  int rest = own.count - shown + (own.unknown ? 1 : 0);
  if (rest > 0 && used < sizeof text) {
    snprintf(text + used, sizeof text - used, " ja %d muusta", rest);
  }
  labelled(out, pages, "Yhteydet pidetty", text);
  if (!among && who.municipality_slot >= 0 && who.municipality_slot < MAX_MUNICIPALITIES) {
    const municipality& home = registry.municipalities[who.municipality_slot];
    snprintf(text, sizeof text, "(ei hakijan omasta kunnasta %03d %s)", home.number, home.name);
    labelled(out, pages, "", text);
  }
}

void print_rules(FILE* out, application_pages& pages, const municipality_register& registry,
                 const certificate& record, const certificate_progress& progress,
                 const applicant& who, const own_municipalities& own) {
  end_line(out, pages);
  labelled(out, pages, "Todiste", record.name);
  for (int keyword : {KEYWORD_SINCE, KEYWORD_OP_CLASS, KEYWORD_MODE, KEYWORD_BAND}) {
    char text[32];
    // A certificate without a first date takes contacts of any date, not of "0.0.0".
    bool any_date = keyword == KEYWORD_SINCE && record.since_year == 0;
    labelled(out, pages, cert_keywords[keyword],
             any_date ? "mist\x84 tahansa p\x84iv\x84st\x84"
                      : requirement_text(record, keyword, text, sizeof text));
  }
  // Every contact of an aurora certificate was made by aurora, which its lines mark.
  if (record.kind == KIND_AURORA) {
    labelled(out, pages, "Eteneminen", "revontulien kautta (AUR)");
  }
  if (progress.own_group == OWN_DISTRICT_UNKNOWN) {
    labelled(out, pages, "Oma OH-piiri", "ei tiedossa");
  } else {
    char text[8];
    snprintf(text, sizeof text, "OH%d", progress.own_group);
    labelled(out, pages, "Oma OH-piiri", text);
  }
  print_contacts_made_from(out, pages, registry, who, own);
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

// The former municipality that a contact's log named, which its card gives, or -1.
int former_of(const municipality_register& registry, const log_contact& contact) {
  int named = contact.former_slot;
  return named >= registry.first_former_slot() && named < MAX_MUNICIPALITIES ? named : -1;
}

// One confirmed municipality and the contact that counts for it; the one contact an aurora
// certificate allows from the municipality itself is marked on a line of its own. Where the
// card gives a former municipality, a line before names it and the one it counts as.
void print_contact_line(FILE* out, application_pages& pages, const municipality_register& registry,
                        const log_book& book, const certificate& record,
                        const contact_columns& columns, int slot, int contact_index,
                        bool from_itself) {
  const municipality& place = registry.municipalities[slot];
  const log_contact& contact = book.contacts[contact_index];
  int former = former_of(registry, contact);
  keep_together(out, pages, 1 + (former >= 0 ? 1 : 0) + (from_itself ? 1 : 0));
  char municipality_text[ENTRY_TEXT_MAX + 1];
  if (former >= 0) {
    const municipality& named = registry.municipalities[former];
    fprintf(out, "%03d %s > %03d %s", named.number, named.name, place.number, place.name);
    end_line(out, pages);
    municipality_text[0] = 0;
  } else {
    snprintf(municipality_text, sizeof municipality_text, "%03d %s", place.number, place.name);
  }
  char when[16];
  format_log_date(contact.date, when, sizeof when);
  char time[8];
  format_log_time(contact.time, time, sizeof time);
  char mode[LOG_MODE_CAPACITY + 8];
  snprintf(mode, sizeof mode, "%s%s", mode_of(book, contact.mode),
           record.kind == KIND_AURORA ? " AUR" : "");
  const char* confirmation = (contact.flags & CONTACT_LOTW) != 0 ? "LoTW" : "QSL";
  fprintf(out, "%-*s %-*s %-*s %-*s %-*s %-*s %s", MUNICIPALITY_WIDTH, municipality_text,
          CALL_WIDTH, text_of(book, contact.call), DATE_WIDTH, contact.date != 0 ? when : "?",
          TIME_WIDTH, time[0] != 0 ? time : "?", BAND_WIDTH, band_name(contact.band), MODE_WIDTH,
          mode, confirmation);
  if (columns.own_municipalities) {
    int own = own_slot_of(book, contact);
    print_spaces(out, CONFIRMATION_WIDTH + 1 - static_cast<int>(strlen(confirmation)));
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
                    const log_book& book, const certificate& record,
                    const certificate_progress& progress, const contact_columns& columns,
                    int district) {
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
    print_contact_line(out, pages, registry, book, record, columns, slots[i],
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

// "Yht.: 2 kuntaa, vaaditaan 3" and the like: a count of municipalities against the minimum
// of the class applied for.
void print_count(FILE* out, application_pages& pages, const char* label, int count,
                 const certificate& record, const certificate_progress& progress, int row,
                 const char* after) {
  int column = progress.reached > 0 && progress.reached < MAX_CLASSES ? progress.reached : 0;
  fprintf(out, "%s: %d %s, vaaditaan %d%s", label, count, word_for(count, "kunta", "kuntaa"),
          record.minimums[row][column], after);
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
  own_municipalities own;
  find_own_municipalities(book, progress, registry.current_count, own);
  print_rules(out, pages, registry, record, progress, who, own);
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
      int count = print_confirmed(out, pages, registry, book, record, progress, columns, district);
      char label[8];
      snprintf(label, sizeof label, "OH%d", district);
      print_count(out, pages, label, count, record, progress, district, "");
    }
    pages.district = -1;
    end_line(out, pages);
    print_count(out, pages, "Yht.", progress.confirmed[DISTRICT_TOTAL], record, progress,
                DISTRICT_TOTAL, "");
  } else {
    pages.district = -2;
    end_line(out, pages);
    int count = print_confirmed(out, pages, registry, book, record, progress, columns, -1);
    pages.district = -1;
    end_line(out, pages);
    if (progress.own_group == OWN_DISTRICT_UNKNOWN) {
      fprintf(out, "Yht.: %d %s, oman OH-piirin vaatimus ei tiedossa", count,
              word_for(count, "kunta", "kuntaa"));
      end_line(out, pages);
    } else {
      char district[8];
      snprintf(district, sizeof district, " (OH%d)", progress.own_group);
      print_count(out, pages, "Yht.", count, record, progress, progress.own_group, district);
    }
  }
  print_signatures(out, pages, columns);
  fputs("\f", out);
}
