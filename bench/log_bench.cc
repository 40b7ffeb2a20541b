// Reads a station's log and counts it against the certificates, as the program does at start
// and for its Workkimistiedot report, and tells the time and the process's peak memory.
//
// Usage: kunnat_log_bench OHCS.TXT OHCAS.TXT LOG.ADI
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "data/certificates.h"
#include "data/register.h"
#include "log/log_book.h"
#include "log/progress.h"

namespace {

municipality_register registry;
certificate_set requirements;
log_book book;
progress_tables tables;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s OHCS.TXT OHCAS.TXT LOG.ADI\n", argv[0]);
    return 2;
  }
  FILE* in = fopen(argv[1], "rb");
  FILE* certificates = fopen(argv[2], "rb");
  FILE* log = fopen(argv[3], "rb");
  if (in == nullptr || certificates == nullptr || log == nullptr) {
    fprintf(stderr, "cannot open the files\n");
    return 1;
  }
  load_municipalities(registry, in);
  load_certificates(requirements, registry, certificates);
  fclose(in);
  fclose(certificates);

  auto start = std::chrono::steady_clock::now();
  clear_log_book(book, std::time(nullptr));
  int records = read_log(book, registry, log, argv[3]);
  finish_log_book(book);
  int confirmed = 0;
  for (int i = 0; i < requirements.certificate_count; i++) {
    count_certificate(book, registry, requirements.certificates[i], tables);
    confirmed += shown_progress(tables).confirmed[DISTRICT_TOTAL];
  }
  auto end = std::chrono::steady_clock::now();
  fclose(log);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  printf(
      "%d records, %d in Finland, %d certificates (%d confirmed in all): %.1f ms, peak %.1f MB\n",
      records, book.in_finland, requirements.certificate_count, confirmed,
      std::chrono::duration<double, std::milli>(end - start).count(),
      static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}
