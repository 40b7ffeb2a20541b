// Reads a station's log and counts it against the certificates, as the program does at start
// and for its Workkimistiedot report, and tells the time and the process's peak memory.
//
// Usage: kunnat_log_bench OHCS.TXT OHCAS.TXT LOG.ADI [THREADS]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "console/process.h"
#include "console/storage/files.h"
#include "data/certificates.h"
#include "data/register.h"
#include "log/log_book.h"
#include "log/progress.h"

namespace {

municipality_register registry;
certificate_set requirements;
log_book book;
progress_tables tables;

// The log's bytes as the program reads them, in parts side by side.
class file_bytes final : public log_bytes {
 public:
  explicit file_bytes(FILE* stream) : stream_(stream) {}
  size_t read_at(long long offset, unsigned char* into, size_t size) const override {
    long long got = read_input_file_at(stream_, offset, into, size);
    return got > 0 ? static_cast<size_t>(got) : 0;
  }

 private:
  FILE* stream_;
};

double peak_megabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double milliseconds(std::chrono::steady_clock::time_point from,
                    std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    fprintf(stderr, "usage: %s OHCS.TXT OHCAS.TXT LOG.ADI [THREADS]\n", argv[0]);
    return 2;
  }
  // The threads as the program has them, or as many as the fourth argument says (1: none).
  int processors = argc == 5 ? atoi(argv[4]) : usable_processors();
  tune_allocator(processors);  // as the program does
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
  file_bytes bytes(log);
  log_parts parts = log_parts_for(&bytes, processors);
  int records = read_log(book, registry, log, argv[3], parts);
  auto read = std::chrono::steady_clock::now();
  double peak_read = peak_megabytes();
  finish_log_book(book, finish_threads_worth(book, processors));
  auto finished = std::chrono::steady_clock::now();
  int confirmed = 0;
  for (int i = 0; i < requirements.certificate_count; i++) {
    count_certificate(book, registry, requirements.certificates[i], tables);
    confirmed += shown_progress(tables).confirmed[DISTRICT_TOTAL];
  }
  auto end = std::chrono::steady_clock::now();
  fclose(log);

  printf(
      "%d records, %d in Finland, %d certificates (%d confirmed in all): %.1f ms (read %.1f, "
      "finished %.1f, certificates %.1f), peak %.1f MB (%.1f when read)\n",
      records, book.in_finland, requirements.certificate_count, confirmed, milliseconds(start, end),
      milliseconds(start, read), milliseconds(read, finished), milliseconds(finished, end),
      peak_megabytes(), peak_read);
  return 0;
}
