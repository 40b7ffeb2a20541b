/*
 * Matches a typed output name against the device table, so that storage can tell devices, and the
 * console among them, from file names.
 */
#include "console/output/devices.h"

#include "console/storage/storage.h"

#include <cstring>

#include "text/ascii.h"

const device* find_device(const char* name) {
  size_t length = strlen(name);
  for (const device& candidate : devices) {
    size_t device_length = static_cast<size_t>(candidate.length);
    // "prn:" has length 4 against 3 and passes by its colon; "prn1" does not.
    if (length != device_length && !(length == device_length + 1 && name[device_length] == ':')) {
      continue;
    }
    if (starts_with_ignoring_ascii_case(name, candidate.name)) {
      return &candidate;
    }
  }
  return nullptr;
}

bool storage::is_device(const char* name) const {
  return find_device(name) != nullptr;
}

bool storage::is_screen(const char* name) const {
  const device* named = find_device(name);
  return named != nullptr && named->kind == device_kind::console;
}
