#include "report/application.h"

#include <algorithm>
#include <cstring>

#include "log/bands.h"
#include "log/progress.h"
#include "report/requirements.h"

namespace {

const char CLASS_NAMES[MAX_CLASSES][4] = {"III", "II", "I"};
const int LABEL_WIDTH = 18;

void labelled(FILE* out, const char* label, const char* value) {
  fprintf(out, "%-*s%s\r\n", LABEL_WIDTH, label, value);
}

// The minimums of one row as the requirement tables show them.
void minimums_text(const certificate& record, int row, char* text, size_t capacity) {
  requirement_text(record, KEYWORD_FIRST_DISTRICT + row, text, capacity);
}

void print_applicant(FILE* out, const municipality_register& registry, const applicant& who) {
  fputs("TODISTEHAKEMUS\r\n\r\n", out);
  labelled(out, "Tunnus", who.call);
  labelled(out, "Nimi", who.name);
  labelled(out, "Osoite", who.address);
  labelled(out, "Postitoimipaikka", who.post_office);
  if (who.municipality_slot < 0) {
    labelled(out, "Oma kunta", "ei tiedossa");
    return;
  }
  const municipality& own = registry.municipalities[who.municipality_slot];
  char text[48];
  snprintf(text, sizeof text, "%03d %s, OH%d", own.number, own.name, district_of(own));
  labelled(out, "Oma kunta", text);
}

void print_rules(FILE* out, const certificate& record, const certificate_progress& progress) {
  fputs("\r\n", out);
  labelled(out, "Todiste", record.name);
  for (int keyword : {KEYWORD_SINCE, KEYWORD_MODE, KEYWORD_BAND}) {
    char text[32];
    labelled(out, cert_keywords[keyword], requirement_text(record, keyword, text, sizeof text));
  }
  if (progress.own_group == OWN_DISTRICT_UNKNOWN) {
    labelled(out, "Oma OH-piiri", "ei tiedossa");
  } else {
    char text[8];
    snprintf(text, sizeof text, "OH%d", progress.own_group);
    labelled(out, "Oma OH-piiri", text);
  }
  const char* applied = "Ei viel\x84 saavutettu";
  if (progress.reached >= 0) {
    applied = record.class_count == MAX_CLASSES ? CLASS_NAMES[progress.reached] : "Saavutettu";
  }
  labelled(out, "Haettava luokka", applied);
}

// One confirmed municipality and the contact that counts for it; the one contact an aurora
// certificate allows from the municipality itself is marked.
void print_contact_line(FILE* out, const municipality_register& registry, const log_book& book,
                        int slot, int contact_index, bool from_itself) {
  const municipality& place = registry.municipalities[slot];
  const log_contact& contact = book.contacts[contact_index];
  char when[16];
  format_log_date(contact.date, when, sizeof when);
  fprintf(out, "%03d %-19s %-15s %-10s %-6s %s%s\r\n", place.number, place.name,
          text_of(book, contact.call), contact.date != 0 ? when : "?", band_name(contact.band),
          mode_of(book, contact.mode), from_itself ? "  (oma kunta)" : "");
}

// The confirmed municipalities of one district (or all, for district -1), sorted by the call
// of the contact shown for each, as the awards ask. Returns how many.
int print_confirmed(FILE* out, const municipality_register& registry, const log_book& book,
                    const certificate_progress& progress, int district) {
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
    print_contact_line(out, registry, book, slots[i], progress.first_confirmed[slots[i]],
                       slots[i] == own);
  }
  return n;
}

void print_signatures(FILE* out) {
  fputs(
      "\r\nVakuutan, ett\x84 yll\x84 luetellut yhteydet on pidetty todisteen s\x84\x84nt\x94jen "
      "mukaisesti\r\n"
      "ja ett\x84 niiden QSL-kortit ovat tarkastettavissa.\r\n"
      "\r\n"
      "P\x84iv\x84ys ____________________   Allekirjoitus ________________________________\r\n"
      "\r\n"
      "Tarkastaneet:\r\n"
      "\r\n"
      "________________________________   ________________________________\r\n",
      out);
}

}  // namespace

void print_application(FILE* out, const log_book& book, const municipality_register& registry,
                       const certificate& record, const applicant& who, progress_tables& tables) {
  count_certificate(book, registry, record, tables);
  const certificate_progress& progress = shown_progress(tables);
  print_applicant(out, registry, who);
  print_rules(out, record, progress);
  fprintf(out, "\r\n%-24s%-16s%-11s%-7s%s\r\n", "Kunta", "Tunnus", "P\x84iv\x84ys", "Bandi",
          cert_keywords[KEYWORD_MODE]);
  char minimums[32];
  if (record.kind == KIND_MUNICIPALITY) {
    for (int district = 0; district < DISTRICT_TOTAL; district++) {
      fprintf(out, "\r\nOH%d\r\n", district);
      int count = print_confirmed(out, registry, book, progress, district);
      minimums_text(record, district, minimums, sizeof minimums);
      fprintf(out, "OH%d: %d kuntaa, vaaditaan %s\r\n", district, count, minimums);
    }
    minimums_text(record, DISTRICT_TOTAL, minimums, sizeof minimums);
    fprintf(out, "\r\nYht.: %d kuntaa, vaaditaan %s\r\n", progress.confirmed[DISTRICT_TOTAL],
            minimums);
  } else {
    fputs("\r\n", out);
    int count = print_confirmed(out, registry, book, progress, -1);
    if (progress.own_group == OWN_DISTRICT_UNKNOWN) {
      fprintf(out, "\r\nYht.: %d kuntaa, oman OH-piirin vaatimus ei tiedossa\r\n", count);
    } else {
      minimums_text(record, progress.own_group, minimums, sizeof minimums);
      fprintf(out, "\r\nYht.: %d kuntaa, vaaditaan %s (OH%d)\r\n", count, minimums,
              progress.own_group);
    }
  }
  print_signatures(out);
  fputs("\f", out);
}
