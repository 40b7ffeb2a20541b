// Arbitrary bytes as OHCS.TXT and OHCAS.TXT, loaded and printed through all three reports.
// The first two bytes say where the register ends and the certificate file begins.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "check.h"
#include "data/certificates.h"
#include "data/register.h"
#include "report/former_list.h"
#include "report/municipality_list.h"
#include "report/paged_output.h"
#include "report/requirements.h"

namespace {

// Both input streams read from this one buffer, so the first must be closed before stream_of fills
// it again.
char bytes_in[1 << 20];
char report_bytes[1 << 20];

FILE* stream_of(const uint8_t* data, size_t size) {
  // fmemopen may refuse a size of zero, so an empty part is read from the null device, which is at
  // its end at once.
  if (size == 0) {
    return fopen("/dev/null", "rb");
  }
  memcpy(bytes_in, data, size);
  return fmemopen(bytes_in, size, "rb");
}

// Writes one report into memory and checks its last bytes.
template <typename report_writer>
void print_ending_with(report_writer report, const char* ending, const char* other_ending) {
  // The length is asked while the stream is open, but the bytes are compared after fclose, when
  // all buffered output is in report_bytes. A null other_ending means that only one ending is
  // accepted.
  FILE* out = fmemopen(report_bytes, sizeof report_bytes, "wb");
  report(out);
  long length = ftell(out);
  fclose(out);
  check(length > 0, "a report writes something");
  auto ends_with = [&](const char* text) {
    size_t n = strlen(text);
    // Testing the length first keeps the subtraction from pointing before the buffer when the
    // report is shorter than the ending.
    return static_cast<size_t>(length) >= n && memcmp(report_bytes + length - n, text, n) == 0;
  };
  check(ends_with(ending) || (other_ending != nullptr && ends_with(other_ending)),
        "a report ends with its closing bytes");
}

// What one run of the program holds, made afresh for every input.
struct loaded_data {
  municipality_register registry;
  certificate_set requirements;
  report_page_state page;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > sizeof bytes_in) {
    return 0;
  }
  size_t split = 0;
  if (size >= 2) {
    // The remainder runs from 0 to size - 2, the number of bytes left after the two leading ones,
    // so either part may be empty. With size 10 and bytes 1 and 2, 258 % 9 is 6: six bytes go to
    // the register and two to the certificates. An input under two bytes goes whole to the
    // certificates.
    split = ((static_cast<size_t>(data[0]) << 8) | data[1]) % (size - 1);
    data += 2;
    size -= 2;
  }
  static loaded_data loaded;
  // Static storage outlives the input, so this assignment keeps one input's data from reaching the
  // next.
  loaded = loaded_data{};
  municipality_register& registry = loaded.registry;
  certificate_set& set = loaded.requirements;
  FILE* in = stream_of(data, split);
  load_municipalities(registry, in);
  fclose(in);
  in = stream_of(data + split, size - split);
  load_certificates(set, registry, in);
  fclose(in);

  check(registry.current_count >= 0 && registry.former_count >= 0, "counts are not negative");
  check(registry.current_count + registry.former_count <= MAX_MUNICIPALITIES,
        "the register stays in its array");
  check(set.certificate_count >= 0 && set.certificate_count <= MAX_CERTIFICATES,
        "the certificates stay in their array");
  check(registry.district_counts[DISTRICT_TOTAL] == registry.current_count,
        "the total counts every current one");
  for (int i = 0; i < set.certificate_count; i++) {
    check(set.certificates[i].class_count == 1 || set.certificates[i].class_count == 3,
          "class count");
  }

  // The two lists share this page state, so the former list starts from what the municipality list
  // left in it.
  report_page_state& page = loaded.page;
  print_ending_with([&](FILE* out) { print_municipality_list(out, registry, page); }, "\r\f",
                    nullptr);
  print_ending_with([&](FILE* out) { print_former_list(out, registry, page); }, "\f", nullptr);
  // This report may close with its message about missing certificate data, which has no form feed.
  print_ending_with([&](FILE* out) { print_requirements(out, set); }, "\r\n\f",
                    "Tiedot todisteista puuttuvat!\r\n");
  return 0;
}
