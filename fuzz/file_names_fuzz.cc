// Arbitrary typed names through the device test, the file-name checks and the DOS path rule.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "check.h"
#include "console/output/devices.h"
#include "console/storage/files.h"
#include "dialogue/destination.h"

namespace {

// Leaves one byte of the 64-byte buffers for the terminating zero; longer input is cut here.
const int NAME_MAX_TYPED = 63;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char name[NAME_MAX_TYPED + 1];
  size_t length = 0;
  // Stopping at a zero byte keeps length equal to strlen(name), which the path check at the end
  // relies on.
  while (length < size && length < NAME_MAX_TYPED && data[length] != 0) {
    name[length] = static_cast<char>(data[length]);
    length++;
  }
  name[length] = 0;

  const device* named = find_device(name);
  check(named == nullptr || (named >= devices && named < devices + DEVICE_COUNT),
        "a device of the table or none");
  if (named != nullptr) {
    check(length <= 5, "device names are short");
  }
  if (acceptable_file_name(name)) {
    for (size_t i = 0; i < length; i++) {
      unsigned char c = static_cast<unsigned char>(name[i]);
      check(c >= 0x21 && c <= 0x7F, "accepted names are printable ASCII");
      // strchr would also match a zero byte, but the range check just above has already ruled that
      // out.
      check(strchr("\"*+,/;<=>?[]_", c) == nullptr, "no forbidden character");
      check(c != ':' || i == 1, "a colon only after a drive letter");
    }
    // The first dot is taken, so later dots count towards the three: a.b.c passes with b.c, while
    // a.b.cd would abort.
    const char* dot = strchr(name, '.');
    check(dot == nullptr || strlen(dot + 1) <= 3, "an extension of at most three");
  }
  // The same capacity as name, so that even 63 characters fit uncut.
  char path[NAME_MAX_TYPED + 1];
  dos_path(name, path, sizeof path);
  check(strlen(path) == length, "the path keeps every character");
  check(strchr(path, '\\') == nullptr, "backslashes become slashes");
  return 0;
}
