#include "data/register.h"

#include <cstring>

#include "data/line_reader.h"
#include "data/successors.h"

municipality municipalities[MAX_MUNICIPALITIES];
int current_count = 0;
int former_count = 0;
bool municipalities_truncated = false;

namespace {

const int REGISTER_LINE_MAX = 55;
const int ENTRY_TEXT_MAX = 35;

char entry_text[ENTRY_TEXT_MAX + 1];

bool is_blank(const char* line, int length) {
  for (int i = 0; i < length; i++) {
    if (line[i] != ' ' && line[i] != '\t') {
      return false;
    }
  }
  return true;
}

void store_entry(const char* line, int length) {
  municipality entry{};
  entry.number = static_cast<int16_t>(decimal_value(line, length < 3 ? length : 3));
  const char* name = "";
  if (length <= 3) {
    entry.successor = 0;
  } else if (line[3] == '>') {
    if (is_ascii_digit(line[4])) {
      entry.successor = static_cast<int16_t>(decimal_value(line + 4, 3));
      name = length > 7 ? line + 7 : "";
    } else {
      entry.successor = -1;
      name = line + 4;
    }
  } else {
    entry.successor = 0;
    name = line + 3;
  }
  copy_bounded(entry.name, sizeof entry.name, name);
  if (length > 3 && line[3] == '>') {
    municipalities[MAX_MUNICIPALITIES - 1 - former_count] = entry;
    former_count++;
  } else {
    municipalities[current_count] = entry;
    current_count++;
  }
}

}  // namespace

int load_municipalities(FILE* in) {
  current_count = 0;
  former_count = 0;
  municipalities_truncated = false;
  char line[REGISTER_LINE_MAX + 1];
  int length;
  while ((length = read_line(in, line, REGISTER_LINE_MAX)) >= 0) {
    if (is_blank(line, length)) {
      continue;  // an editor's stray empty line is no municipality 000
    }
    if (current_count + former_count == MAX_MUNICIPALITIES) {
      municipalities_truncated = true;
      break;
    }
    store_entry(line, length);
  }
  resolve_successors();
  count_districts();
  return current_count;
}

const char* format_entry(int slot, int width) {
  if (width > ENTRY_TEXT_MAX) {
    width = ENTRY_TEXT_MAX;
  }
  if (width < 0) {
    width = 0;
  }
  const municipality& entry = municipalities[slot];
  int length = snprintf(entry_text, sizeof entry_text, "%03d %s", entry.number, entry.name);
  if (length > ENTRY_TEXT_MAX) {
    length = ENTRY_TEXT_MAX;
  }
  if (length < width) {
    memset(entry_text + length, ' ', width - length);
  }
  entry_text[width] = 0;
  return entry_text;
}
