// Arbitrary bytes as a log, read whole and in parts by several threads, and its book (with a
// second copy of the log beside it) finished by one thread and by several: every way gives
// the same book.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "book_description.h"
#include "check.h"
#include "data/register.h"
#include "log/log_book.h"

namespace {

const char REGISTER[] =
    "005Geta\r\n101Aura\r\n150>189Vanha\r\n160>150Vanhin\r\n170>Kadonnut\r\n189Turku\r\n"
    "206Helsinki\r\n210H\x84meenlinna\r\n341Tampere\r\n";
const time_t NOW = 1735689600;  // 1.1.2025

// The log read `copies` times into a new book, each time in parts of least_part bytes by
// `threads` threads (1: whole), then finished by finishers threads.
std::string book_of(const municipality_register& registry, const std::string& log, int copies,
                    int threads, long long least_part, int finishers) {
  static log_book book;
  clear_log_book(book, NOW);
  for (int i = 0; i < copies; i++) {
    FILE* in = fmemopen(const_cast<char*>(log.data()), log.size(), "rb");
    string_bytes bytes(log);
    read_log(book, registry, in, "FUZZ.ADI", {&bytes, threads, least_part});
    fclose(in);
  }
  if (finishers > 0) {
    finish_log_book(book, finishers);
  }
  return described(book);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1 << 18)) {
    return 0;
  }
  static municipality_register registry;
  static bool ready = false;
  if (!ready) {
    FILE* in = fmemopen(const_cast<char*>(REGISTER), strlen(REGISTER), "rb");
    load_municipalities(registry, in);
    fclose(in);
    ready = true;
  }
  // The first byte chooses how the parts are cut; the rest is the log.
  int threads = 2 + data[0] % 4;
  long long least_part = 1 + data[0] / 4 % 64;
  std::string log(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string whole = book_of(registry, log, 1, 1, 0, 0);
  check(book_of(registry, log, 1, threads, least_part, 0) == whole,
        "a log read in parts is the log read whole");
  std::string finished = book_of(registry, log, 2, 1, 0, 1);
  check(book_of(registry, log, 2, threads, least_part, threads) == finished,
        "a book read in parts and finished by several threads is the one of one thread");
  return 0;
}
