/*
 * Reads the register line by line and stores each entry at one of the two ends of a shared array,
 * the counts serving as fill marks. Once the lines are in, the successors and district counts are
 * derived from them, and format_entry can then print a filled slot.
 */
#include "data/register.h"

#include <cstring>

#include "data/line_reader.h"
#include "data/successors.h"

namespace {

const int REGISTER_LINE_MAX = 55;
const int NUMBER_LENGTH = 3;
// Positions count from 0: in "125>206Huopalahti" the mark is at 3, the successor 206 at 4 and the
// name at 7.
const int FORMER_MARK_AT = 3;
const int SUCCESSOR_AT = 4;
const int FORMER_NAME_AT = 7;

bool is_blank(const char* line, int length) {
  for (int i = 0; i < length; i++) {
    if (line[i] != ' ' && line[i] != '\t') {
      return false;
    }
  }
  return true;
}

// The caller must have made sure that a slot is free.
void store_entry(municipality_register& registry, const char* line, int length) {
  municipality entry{};
  entry.number =
      static_cast<int16_t>(decimal_value(line, length < NUMBER_LENGTH ? length : NUMBER_LENGTH));
  bool former = length > NUMBER_LENGTH && line[FORMER_MARK_AT] == '>';
  const char* name = "";
  if (former) {
    if (is_ascii_digit(line[SUCCESSOR_AT])) {
      entry.successor = static_cast<int16_t>(decimal_value(line + SUCCESSOR_AT, NUMBER_LENGTH));
      name = length > FORMER_NAME_AT ? line + FORMER_NAME_AT : "";
    } else {
      // No number after the mark, as in "125>Huopalahti": the successor is not known and the name
      // starts right there.
      entry.successor = -1;
      name = line + SUCCESSOR_AT;
    }
  } else if (length > NUMBER_LENGTH) {
    name = line + NUMBER_LENGTH;
  }
  copy_bounded(entry.name, sizeof entry.name, name);
  if (former) {
    registry.municipalities[MAX_MUNICIPALITIES - 1 - registry.former_count] = entry;
    registry.former_count++;
  } else {
    registry.municipalities[registry.current_count] = entry;
    registry.current_count++;
  }
}

}  // namespace

int load_municipalities(municipality_register& registry, FILE* in) {
  registry.current_count = 0;
  registry.former_count = 0;
  registry.truncated = false;
  char line[data_line_capacity(REGISTER_LINE_MAX)];
  int length;
  padding_knowledge padding;
  while ((length = read_data_line(in, line, REGISTER_LINE_MAX, padding)) >= 0) {
    if (is_blank(line, length)) {
      continue;  // an editor's stray empty line is no municipality 000
    }
    // Tested after a nonblank line is read, so exactly 500 entries, even with blank lines after
    // them, do not count as truncated.
    if (registry.current_count + registry.former_count == MAX_MUNICIPALITIES) {
      registry.truncated = true;
      break;
    }
    store_entry(registry, line, length);
  }
  // Has to wait for the whole file, because a successor may stand on a later line.
  resolve_successors(registry);
  count_districts(registry);
  return registry.current_count;
}

const char* format_entry(const municipality_register& registry, int slot, int width,
                         entry_text& text) {
  if (width > ENTRY_TEXT_MAX) {
    width = ENTRY_TEXT_MAX;
  }
  if (width < 0) {
    width = 0;
  }
  const municipality& entry = registry.municipalities[slot];
  int length = snprintf(text.bytes, sizeof text.bytes, "%03d %s", entry.number, entry.name);
  // snprintf returns the length the full text would have had, which may exceed the buffer.
  if (length > ENTRY_TEXT_MAX) {
    length = ENTRY_TEXT_MAX;
  }
  if (length < width) {
    memset(text.bytes + length, ' ', static_cast<size_t>(width - length));
  }
  // Both cuts and ends the text: "206 Helsinki" gives "206 H" at width 5 and gets three spaces at
  // width 15.
  text.bytes[width] = 0;
  return text.bytes;
}
