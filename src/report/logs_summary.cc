// The W report's account of the logs: what they hold, and what could not be counted.
#include "report/logs_summary.h"

#include <cstring>

#include "log/bands.h"
#include "report/paged_output.h"
#include "report/report_lists.h"

namespace {

void print_unplaced_calls(FILE* out, const log_book& book) {
  int contacts = 0;
  for (const unplaced_contact& contact : book.unplaced) {
    contacts += lacks_municipality(contact) ? 1 : 0;
  }
  if (contacts == 0) {
    return;
  }
  fprintf(out,
          "\r\nYhteyksi\x84 Suomeen ilman kuntaa %d; tunnukset ja yhteyksien m\x84\x84r\x84t:\r\n",
          contacts);
  cell_list list{};
  size_t count_of_all = book.unplaced.size();
  int calls = 0;
  int calls_left_out = 0;
  for (size_t i = 0; i < count_of_all;) {
    const char* call = text_of(book, book.unplaced[i].call);
    int count = 0;
    const char* qth = "";
    size_t next = i;
    for (; next < count_of_all && strcmp(text_of(book, book.unplaced[next].call), call) == 0;
         next++) {
      if (lacks_municipality(book.unplaced[next])) {
        count++;
        if (qth[0] == 0) {
          qth = text_of(book, book.unplaced[next].qth);
        }
      }
    }
    if (count > 0 && calls == MAX_LISTED_UNPLACED) {
      calls_left_out++;
    } else if (count > 0) {
      calls++;
      // A QTH that names no municipality, so that the user sees what the log says.
      char text[LINE_WIDTH + 1];
      snprintf(text, sizeof text, qth[0] != 0 ? "%s (%d) QTH %s" : "%s (%d)",
               call[0] != 0 ? call : "?", count, qth);
      list_entry(out, list, text);
    }
    i = next;
  }
  end_list(out, list);
  if (calls_left_out > 0) {
    // The report stays within what a report may be.
    fprintf(out, "%sja %d muuta tunnusta\r\n", margin, calls_left_out);
  }
  fputs("Anna kunnat valinnalla M tai lokiohjelmassa (STATE).\r\n", out);
}

// A line of items joined by ", " after its start, as many as fit with room left for the
// "+N" of those that do not.
struct item_line {
  FILE* out;
  int used;  // the columns written
  int items;
};

bool add_item(item_line& line, const char* text, bool more_after) {
  int length = static_cast<int>(strlen(text)) + (line.items > 0 ? 2 : 1);
  const int ROOM_FOR_REST = 8;
  if (line.items > 0 && line.used + length + (more_after ? ROOM_FOR_REST : 0) > LINE_WIDTH) {
    return false;
  }
  line.used += fprintf(line.out, "%s%s", line.items > 0 ? ", " : " ", text);
  line.items++;
  return true;
}

// "NNN (count): call date, call date +N": the contacts of a number the register lacks.
void print_contacts_of_number(FILE* out, const log_book& book, int number, int count) {
  item_line line{out, fprintf(out, "%s%03d (%d):", margin, number, count), 0};
  for (const named_problem& problem : book.unknown) {
    if (problem.number != number) {
      continue;
    }
    char date[16] = "?";
    if (problem.date > 0) {
      format_log_date(problem.date, date, sizeof date);
    }
    char contact[LOG_CALL_CAPACITY + 24];
    snprintf(contact, sizeof contact, "%s %s", problem.call[0] != 0 ? problem.call : "?", date);
    if (!add_item(line, contact, count - line.items > 1)) {
      break;
    }
  }
  if (count > line.items) {
    fprintf(out, " +%d", count - line.items);
  }
  fputs("\r\n", out);
}

void print_unknown_numbers(FILE* out, const log_book& book, const municipality_register& registry) {
  int contacts = 0;
  for (int count : book.unknown_numbers) {
    contacts += count;
  }
  if (contacts == 0) {
    return;
  }
  fprintf(out,
          contacts == 1
              ? "\r\n%d yhteys kuntanumeroon, jolle kuntaluettelossa ei ole nykyist\x84 kuntaa:\r\n"
              : "\r\n%d yhteytt\x84 kuntanumeroihin, joille kuntaluettelossa ei ole nykyist\x84 "
                "kuntaa:\r\n",
          contacts);
  bool statistical = false;
  for (int number = 0; number < MUNICIPALITY_NUMBERS; number++) {
    if (book.unknown_numbers[number] > 0) {
      print_contacts_of_number(out, book, number, book.unknown_numbers[number]);
      statistical = statistical || is_statistics_finland_code(registry, number);
    }
  }
  if (statistical) {
    // The log was numbered by Statistics Finland's codes, which are no numbers of the register.
    fputs(
        "Numerot n\x84ytt\x84v\x84t Tilastokeskuksen kuntanumeroilta; kuntaluettelon numerot "
        "ovat\r\nADIF-standardin: korjaa ne lokiohjelmassa ADIF-numeroiksi.\r\n",
        out);
  } else {
    fputs("N\x84it\x84 yhteyksi\x84 ei lasketa: korjaa numerot lokiohjelmassa.\r\n", out);
  }
}

// The contacts whose own municipality is not known: a MY_STATE that the register lacks, or
// none where OMAT.TXT gives no municipality either. Their own district is not known, so they
// count for no district.
void print_unknown_own(FILE* out, const log_book& book) {
  int unstated = 0;
  if (book.station_slot < 0) {
    for (const log_contact& contact : book.contacts) {
      bool counted = (contact.flags & CONTACT_DUPLICATE) == 0;
      unstated += counted && contact.own_slot == OWN_SLOT_OF_STATION ? 1 : 0;
    }
  }
  if (book.unknown_own + unstated == 0) {
    return;
  }
  fputs("\r\n", out);
  item_line line{
      out, fprintf(out, "Oma kunta ei tiedossa %d yhteydess\x84:", book.unknown_own + unstated), 0};
  if (unstated > 0) {
    char text[64];
    snprintf(text, sizeof text, "ei MY_STATE-kentt\x84\x84 eik\x84 kuntaa OMAT.TXT:ss\x84 (%d)",
             unstated);
    add_item(line, text, book.unknown_own_value_count > 0);
  }
  int shown = 0;
  for (; shown < book.unknown_own_value_count; shown++) {
    const own_value& value = book.unknown_own_values[shown];
    char text[LOG_VALUE_CAPACITY + 24];
    snprintf(text, sizeof text, "%s (%d)", value.value, value.count);
    if (!add_item(line, text, true)) {
      break;
    }
  }
  int rest = 0;
  for (int i = shown; i < book.unknown_own_value_count; i++) {
    rest += book.unknown_own_values[i].count;
  }
  if (rest > 0) {
    fprintf(out, " +%d", rest);
  }
  fputs("\r\n", out);
  // A value the register lacks is mended in the logger; a missing one there or once in O.
  fputs(unstated > 0
            ? "Niit\x84 ei lasketa mihink\x84\x84n piiriin: anna oma kunta oman aseman "
              "tiedoissa (O)\r\ntai lokiohjelmassa (MY_STATE).\r\n"
            : "Niit\x84 ei lasketa mihink\x84\x84n piiriin: korjaa MY_STATE lokiohjelmassa\r\n"
              "kuntanumeroksi.\r\n",
        out);
}

void print_invalid_dates(FILE* out, const log_book& book) {
  if (book.invalid_dates == 0) {
    return;
  }
  fprintf(out,
          book.invalid_dates == 1 ? "\r\n%d yhteys, jonka p\x84iv\x84ys ei kelpaa:\r\n"
                                  : "\r\n%d yhteytt\x84, joiden p\x84iv\x84ys ei kelpaa:\r\n",
          book.invalid_dates);
  cell_list list{};
  for (const named_problem& problem : book.invalid) {
    char text[LOG_CALL_CAPACITY + LOG_VALUE_CAPACITY + 2];
    snprintf(text, sizeof text, "%s %s", problem.call[0] != 0 ? problem.call : "?", problem.value);
    list_entry(out, list, text);
  }
  end_list(out, list);
  int rest = book.invalid_dates - static_cast<int>(book.invalid.size());
  if (rest > 0) {
    fprintf(out, "%sja %d %s\r\n", margin, rest, word_for(rest, "muu", "muuta"));
  }
  fputs("Niit\x84 ei lasketa: korjaa p\x84iv\x84ys lokiohjelmassa (QSO_DATE, VVVVKKPP).\r\n", out);
}

void print_broken(FILE* out, const log_book& book) {
  fprintf(out, "\r\nVirheellisi\x84 tietueita %d\r\n", book.broken_records);
  for (const named_problem& problem : book.broken) {
    const char* name = problem.file < book.file_count ? book.files[problem.file].name : "?";
    fprintf(out, problem.call[0] != 0 ? "%s%s, tietue %d: %s\r\n" : "%s%s, tietue %d\r\n", margin,
            name, problem.record_number, problem.call);
  }
  int rest = book.broken_records - static_cast<int>(book.broken.size());
  if (rest > 0 && !book.broken.empty()) {
    fprintf(out, "%sja %d %s\r\n", margin, rest, word_for(rest, "muu", "muuta"));
  }
}

// The marks of MERKITYT.ADI that no contact of the logs is: "OH2ABC 5.1.2024 20m", to find
// and mend in the logger or in M.
void print_unknown_marks(FILE* out, const log_book& book) {
  if (book.unknown_marks == 0) {
    return;
  }
  fprintf(out, "Merkint\x94j\x84, joita lokit eiv\x84t tunne %d\r\n", book.unknown_marks);
  cell_list list{};
  for (const unknown_mark& mark : book.unknown_mark_list) {
    char date[16] = "?";
    if (mark.date > 0) {
      format_log_date(mark.date, date, sizeof date);
    }
    char text[LOG_CALL_CAPACITY + 32];
    snprintf(text, sizeof text, "%s %s %s", mark.call, date,
             mark.band != BAND_UNKNOWN ? band_name(mark.band) : "?");
    list_entry(out, list, text);
  }
  end_list(out, list);
  int rest = book.unknown_marks - static_cast<int>(book.unknown_mark_list.size());
  if (rest > 0) {
    fprintf(out, "%sja %d %s\r\n", margin, rest, word_for(rest, "muu", "muuta"));
  }
}

// What the logs hold and what could not be counted.
}  // namespace

void print_logs_summary(FILE* out, const log_book& book, const municipality_register& registry) {
  for (int i = 0; i < book.file_count; i++) {
    fprintf(out, "Loki %s\r\n", book.files[i].name);
  }
  for (int i = 0; i < book.file_count; i++) {
    if (book.files[i].read_failed) {
      // The counts are of the records before the place where the reading stopped.
      const log_file_summary& file = book.files[i];
      if (file.failed_after > 0) {
        fprintf(out,
                "Lokin %s luku keskeytyi: luvut ovat vain sen %d ensimm\x84isest\x84 "
                "tietueesta\r\n",
                file.name, file.failed_after);
      } else {
        fprintf(out, "Lokin %s luku keskeytyi ennen sen ensimm\x84ist\x84 tietuetta\r\n",
                file.name);
      }
    }
  }
  fprintf(out, "Yhteyksi\x84 %d, joista Suomeen %d; kunta tiedossa %d\r\n", book.records,
          book.in_finland, book.identified);
  if (book.last_date != 0) {
    char date[16];
    format_log_date(book.last_date, date, sizeof date);
    fprintf(out, "Viimeisin yhteys %s\r\n", date);
  }
  if (book.confirmations_from_logs > 0) {
    fprintf(out, "Vahvistuksia muista lokeista %d\r\n", book.confirmations_from_logs);
  }
  if (book.duplicates > 0) {
    fprintf(out, "Sama yhteys lokeissa useammin kuin kerran: %d (laskettu kerran)\r\n",
            book.duplicates);
    // Without a time a contact is known to be held twice only by two logs.
    if (book.timeless_duplicates > 0) {
      fprintf(out, "  niist\x84 ilman kellonaikaa eri lokeissa %d\r\n", book.timeless_duplicates);
    }
  }
  print_unplaced_calls(out, book);
  print_unknown_numbers(out, book, registry);
  print_unknown_own(out, book);
  print_invalid_dates(out, book);
  print_broken(out, book);
  print_unknown_marks(out, book);
  if (book.broken_marks > 0) {
    fprintf(out, "Rikkin\x84isi\x84 tietueita tiedostossa MERKITYT.ADI %d\r\n", book.broken_marks);
  }
  if (book.left_out > 0) {
    fprintf(out, "Taulukot t\x84yttyiv\x84t: %d %s j\x84i laskematta\r\n", book.left_out,
            contacts_word(book.left_out));
  }
}
