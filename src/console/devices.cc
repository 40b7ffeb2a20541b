#include "console/devices.h"

#include <cstring>

const device_name device_names[DEVICE_COUNT] = {
    {"aux", 3},  {"con", 3},  {"prn", 3},  {"lpt1", 4},
    {"lpt2", 4}, {"com1", 4}, {"com2", 4}, {"com3", 4},
};

namespace {
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

int find_device(const char* name) {
  size_t length = strlen(name);
  for (int index = 0; index < DEVICE_COUNT; index++) {
    size_t device_length = static_cast<size_t>(device_names[index].length);
    if (length != device_length && !(length == device_length + 1 && name[device_length] == ':')) {
      continue;
    }
    bool same = true;
    for (size_t i = 0; i < device_length && same; i++) {
      same = lower(name[i]) == device_names[index].name[i];
    }
    if (same) {
      return index;
    }
  }
  return -1;
}
