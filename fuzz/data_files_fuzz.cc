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

char bytes_in[1 << 20];
char report_bytes[1 << 20];

FILE* stream_of(const uint8_t* data, size_t size) {
  if (size == 0) {
    return fopen("/dev/null", "rb");
  }
  memcpy(bytes_in, data, size);
  return fmemopen(bytes_in, size, "rb");
}

// Writes one report into memory and checks its last bytes.
void print_ending_with(void (*report)(FILE*), const char* ending, const char* other_ending) {
  FILE* out = fmemopen(report_bytes, sizeof report_bytes, "wb");
  report(out);
  long length = ftell(out);
  fclose(out);
  check(length > 0, "a report writes something");
  auto ends_with = [&](const char* text) {
    size_t n = strlen(text);
    return static_cast<size_t>(length) >= n && memcmp(report_bytes + length - n, text, n) == 0;
  };
  check(ends_with(ending) || (other_ending != nullptr && ends_with(other_ending)),
        "a report ends with its closing bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > sizeof bytes_in) {
    return 0;
  }
  size_t split = 0;
  if (size >= 2) {
    split = ((static_cast<size_t>(data[0]) << 8) | data[1]) % (size - 1);
    data += 2;
    size -= 2;
  }
  memset(certificates, 0, sizeof certificates);
  FILE* in = stream_of(data, split);
  load_municipalities(in);
  fclose(in);
  in = stream_of(data + split, size - split);
  load_certificates(in);
  fclose(in);

  check(current_count >= 0 && former_count >= 0, "counts are not negative");
  check(current_count + former_count <= MAX_MUNICIPALITIES, "the register stays in its array");
  check(certificate_count >= 0 && certificate_count <= MAX_CERTIFICATES,
        "the certificates stay in their array");
  check(district_counts[DISTRICT_TOTAL] == current_count, "the total counts every current one");
  for (int i = 0; i < certificate_count; i++) {
    check(certificates[i].class_count == 1 || certificates[i].class_count == 3, "class count");
  }

  report_page = 0;
  report_line = 0;
  print_ending_with(print_municipality_list, "\r\f", nullptr);
  print_ending_with(print_former_list, "\f", nullptr);
  print_ending_with([](FILE* out) { print_requirements(out); }, "\r\n\f",
                    "Tiedot todisteista puuttuvat!\r\n");
  return 0;
}
