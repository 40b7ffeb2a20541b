// The municipality register: current and former municipalities in one array filled from both ends.
#pragma once

#include <cstdint>
#include <cstdio>

struct municipality {
  int16_t number;     // the hundreds digit is the OH call district
  char name[20];      // at most 19 bytes of code page 437 text
  int16_t successor;  // 0 for a current municipality; for a former one what it was merged into
};

constexpr int MAX_MUNICIPALITIES = 500;
constexpr int MAX_NAME_LENGTH = 19;

// Current municipalities in slots 0 .. current_count - 1, former ones in slots 499 downwards,
// both in file order.
extern municipality municipalities[MAX_MUNICIPALITIES];
extern int current_count;
extern int former_count;

// Set by load_municipalities when the file held more lines than the register has slots.
extern bool municipalities_truncated;

inline int first_former_slot() {
  return MAX_MUNICIPALITIES - former_count;
}

// Reads the register from an OHCS.TXT stream, then resolves successors and counts districts.
// Returns current_count.
int load_municipalities(FILE* in);

// "%03d %s" of the slot's number and name, cut or filled with spaces to width (at most 35).
// The text lives in one shared buffer that the next call overwrites.
const char* format_entry(int slot, int width);
