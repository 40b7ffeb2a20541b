// Arbitrary bytes as a station's log, and as MERKITYT.ADI beside it, read and counted against
// a small register and two certificates, and written as the Workkimistiedot report.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "check.h"
#include "data/certificates.h"
#include "data/register.h"
#include "log/log_book.h"
#include "log/marks.h"
#include "log/progress.h"
#include "report/progress_report.h"

namespace {

// The entries cover a chain of two steps (160 to 150 to 189), a former municipality with no number
// after its arrow (170), and a name with a byte above 0x7F.
const char REGISTER[] =
    "005Geta\r\n101Aura\r\n150>189Vanha\r\n160>150Vanhin\r\n170>Kadonnut\r\n189Turku\r\n"
    "206Helsinki\r\n210H\x84meenlinna\r\n341Tampere\r\n";
// One certificate has three classes and a total line; the other has no class line and a single
// minimum for one district.
const char CERTIFICATES[] =
    "Todiste OHCA\r\nLuokka III II I\r\nOH1 1 2 Kaikki\r\nYht. 2 3 Kaikki\r\n"
    "Todiste Revontuli\r\nTaajuusalue \xF2 144 MHz\r\nOH2 2\r\n";

char bytes_in[1 << 20];
char report_bytes[1 << 22];

struct fixture {
  municipality_register registry;
  certificate_set requirements;
};

FILE* text_stream(const char* text) {
  // The cast is needed only because fmemopen takes a non-const pointer; a stream opened with "rb"
  // doesn't write. strlen leaves the closing zero out of the data.
  return fmemopen(const_cast<char*>(text), strlen(text), "rb");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // fmemopen may refuse an empty buffer, and a longer input would overrun bytes_in in the memcpy
  // below.
  if (size == 0 || size > sizeof bytes_in) {
    return 0;
  }
  // Loaded at the first input and used again for all later ones, so a change made to it while
  // counting would carry over into the next input.
  static fixture loaded;
  static bool ready = false;
  if (!ready) {
    FILE* in = text_stream(REGISTER);
    load_municipalities(loaded.registry, in);
    fclose(in);
    in = text_stream(CERTIFICATES);
    load_certificates(loaded.requirements, loaded.registry, in);
    fclose(in);
    ready = true;
  }
  static log_book book;
  // A fixed time instead of the clock lets a saved input give the same result on any day.
  clear_log_book(book, 1735689600);  // 1.1.2025
  memcpy(bytes_in, data, size);
  FILE* log = fmemopen(bytes_in, size, "rb");
  int records = read_log(book, loaded.registry, log, "FUZZ.ADI");
  fclose(log);
  finish_log_book(book);
  // The set lives on between inputs and nothing here empties it, so that is left to read_marks.
  // The log is read first because read_marks needs the book's latest date.
  static mark_set marks;
  FILE* marks_file = fmemopen(bytes_in, size, "rb");
  int read = read_marks(marks, loaded.registry, marks_file, book.latest_date);
  fclose(marks_file);
  check(read == static_cast<int>(marks.marks.size()), "each mark read is kept");
  int identified_before = book.identified;
  // Marks are applied twice to show that repeating them does no harm. With three marks, all
  // unknown, a second pass that added to the count would give 6 and break the check against read.
  apply_marks(book, loaded.registry, marks);
  apply_marks(book, loaded.registry, marks);
  check(book.identified >= identified_before, "a mark never takes a municipality away");
  check(book.unknown_marks <= read, "no more unknown marks than marks");
  // LOG_IS_ADX is a special result and not a count, so it is let through before the comparison.
  check(records == LOG_IS_ADX || records >= book.records,
        "the book's contacts are the log's records, each once");
  check(book.identified <= book.in_finland && book.in_finland <= book.records,
        "identified <= in Finland <= read");
  // Contacts are kept in two lists, so the sum goes over both. A contact of the second list that
  // got a mark is skipped there, or it would count twice.
  int kept = 0;
  for (const log_contact& contact : book.contacts) {
    kept += (contact.flags & CONTACT_DUPLICATE) == 0 ? 1 : 0;
  }
  for (const unplaced_contact& contact : book.unplaced) {
    // A marked contact is among the contacts now.
    uint8_t counted_elsewhere = CONTACT_DUPLICATE | CONTACT_CONFIRMS_OTHER_LOG | CONTACT_MARKED;
    kept += (contact.flags & counted_elsewhere) == 0 ? 1 : 0;
  }
  check(kept <= book.in_finland, "every kept contact is one in Finland");

  const municipality_register& registry = loaded.registry;
  for (int i = 0; i < loaded.requirements.certificate_count; i++) {
    // The same tables serve each certificate and each input, so count_certificate has to start
    // them anew.
    static progress_tables tables;
    count_certificate(book, registry, loaded.requirements.certificates[i], tables);
    const certificate_progress& progress = shown_progress(tables);
    for (int row = 0; row < MINIMUM_ROWS; row++) {
      check(progress.confirmed[row] <= progress.worked[row], "worked >= confirmed");
      check(progress.worked[row] <= registry.district_counts[row],
            "no more worked than the district has");
    }
  }
  FILE* out = fmemopen(report_bytes, sizeof report_bytes, "wb");
  static progress_tables report_tables;
  print_progress_report(out, book, registry, loaded.requirements, report_tables);
  long length = ftell(out);
  fclose(out);
  // The length is tested first, so an empty report doesn't lead to a read before the buffer. The
  // bytes are looked at after fclose, which writes out what the stream still held.
  check(length > 0 && report_bytes[length - 1] == '\f', "the report ends in a form feed");
  return 0;
}
