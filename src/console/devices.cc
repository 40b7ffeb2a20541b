/*
 * Looks a name up in a fixed table, by length first and then by letters.
 */
#include "console/devices.h"

#include <cstring>

#include "data/line_reader.h"

const device_name device_names[DEVICE_COUNT] = {
    {"aux", 3},  {"con", 3},  {"prn", 3},  {"lpt1", 4},
    {"lpt2", 4}, {"com1", 4}, {"com2", 4}, {"com3", 4},
};

int find_device(const char* name) {
  size_t length = strlen(name);
  for (int index = 0; index < DEVICE_COUNT; index++) {
    size_t device_length = static_cast<size_t>(device_names[index].length);
    // For lpt1 only four characters, or five with ':' at index 4, go on; lpt12 is skipped here, so
    // the prefix comparison below suffices.
    if (length != device_length && !(length == device_length + 1 && name[device_length] == ':')) {
      continue;
    }
    if (starts_with_ignoring_ascii_case(name, device_names[index].name)) {
      return index;
    }
  }
  return -1;
}
