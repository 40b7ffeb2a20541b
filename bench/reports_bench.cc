// Loading a full register and six certificates from memory, and writing all three reports into
// memory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "data/certificates.h"
#include "data/register.h"
#include "report/former_list.h"
#include "report/municipality_list.h"
#include "report/paged_output.h"
#include "report/requirements.h"

namespace {

// The replaced operator new below raises this. Each benchmark notes the value before its loop and
// reports the difference, so its setup isn't counted. It is a plain long, so it suits allocation
// on one thread only.
long allocations = 0;

// 460 current municipalities in ten districts and 40 former ones, each a chain of two steps.
std::string full_register() {
  std::string file;
  char line[64];
  for (int district = 0; district < 10; district++) {
    for (int i = 0; i < 50; i++) {
      int number = district * 100 + i;
      if (i < 46) {
        snprintf(line, sizeof line, "%03dKunta numero %d\r\n", number, number);
      } else {
        // In district 3, numbers 346, 347 and 348 point to the current 300, 301 and 302. Number
        // 349 points to 348, which is itself former, so it reaches 302 only by a second step.
        int successor = i == 49 ? district * 100 + 48 : district * 100 + (i - 46);
        snprintf(line, sizeof line, "%03d>%03dEntinen %d\r\n", number, successor, number);
      }
      file += line;
    }
  }
  return file;
}

std::string six_certificates() {
  std::string file;
  const char* names[] = {"OHCA", "OHCA-CW", "OHCA-VHF", "OHCA-UHF", "OHCA-PERUS", "Revontuli"};
  for (const char* name : names) {
    file += std::string("Todiste: ") + name + "\r\nYhteydet alkaen: 1.1.1980\r\n";
    // A hex escape runs on for as long as hex digits follow, so the space after \xF2 is what ends
    // it. The three classes here match the three minimums on each district line and on the total
    // line.
    file += "Taajuusalue: \xF2 144 MHz\r\nLuokka: III II I\r\n";
    for (int d = 0; d < 10; d++) {
      file += "OH" + std::to_string(d) + ": 5 10 Kaikki\r\n";
    }
    file += "Yht.: 50 100 Kaikki\r\n";
  }
  return file;
}

// A fresh register and certificate set each time, as the program's run has.
struct loaded_data {
  municipality_register registry;
  certificate_set requirements;
};

// The streams read the strings' own bytes without a copy, and fmemopen takes a non-const pointer,
// hence the non-const strings. The register must be loaded first, because load_certificates is
// given it.
void load(loaded_data& data, std::string& ohcs, std::string& ohcas) {
  data = loaded_data{};
  FILE* in = fmemopen(ohcs.data(), ohcs.size(), "rb");
  load_municipalities(data.registry, in);
  fclose(in);
  in = fmemopen(ohcas.data(), ohcas.size(), "rb");
  load_certificates(data.requirements, data.registry, in);
  fclose(in);
}

void BM_LoadBothFiles(benchmark::State& state) {
  std::string ohcs = full_register();
  std::string ohcas = six_certificates();
  // The library may call this function several times with different iteration counts. The static
  // object lives through all of them, and load resets it at each pass.
  static loaded_data data;
  long before = allocations;
  for (auto _ : state) {
    load(data, ohcs, ohcas);
    benchmark::DoNotOptimize(data);
  }
  state.counters["entries"] = data.registry.current_count + data.registry.former_count;
  state.counters["certificates"] = data.requirements.certificate_count;
  // This is the sum over all iterations of the run, not a mean for one load.
  state.counters["new_calls"] = static_cast<double>(allocations - before);
}
BENCHMARK(BM_LoadBothFiles);

void BM_ThreeReports(benchmark::State& state) {
  std::string ohcs = full_register();
  std::string ohcas = six_certificates();
  static loaded_data data;
  load(data, ohcs, ohcas);
  static char output[256 * 1024];
  long before = allocations;
  size_t bytes = 0;
  for (auto _ : state) {
    // The page state starts afresh in each iteration, and the two lists then share it in this
    // order. The requirements report takes none.
    report_page_state page{};
    FILE* out = fmemopen(output, sizeof output, "wb");
    print_municipality_list(out, data.registry, page);
    print_former_list(out, data.registry, page);
    print_requirements(out, data.requirements);
    // The position must be read before fclose ends the stream. It covers all three reports, since
    // they go one after another into the same stream.
    bytes = static_cast<size_t>(ftell(out));
    fclose(out);
    benchmark::DoNotOptimize(output);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["new_calls"] = static_cast<double>(allocations - before);
}
BENCHMARK(BM_ThreeReports);

}  // namespace

// Counts the C++ allocations made while the benchmarks run; the program's code makes none.
// (The replacements pair malloc with free, which the compiler cannot see through.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  allocations++;
  void* block = malloc(size);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  return block;
}
// Forwarding to the single form counts an array allocation once.
void* operator new[](size_t size) {
  return operator new(size);
}
void operator delete(void* block) noexcept {
  free(block);
}
// The compiler may call the sized or the unsized form, so both must hand the malloc block to free.
void operator delete(void* block, size_t) noexcept {
  free(block);
}
void operator delete[](void* block) noexcept {
  free(block);
}
void operator delete[](void* block, size_t) noexcept {
  free(block);
}

BENCHMARK_MAIN();
