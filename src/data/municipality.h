// The municipality register's data: current and former municipalities in one array filled from
// both ends. The loading and the derived tables are built on these types.
#pragma once

#include <cstdint>

constexpr int MAX_MUNICIPALITIES = 500;
constexpr int MAX_NAME_LENGTH = 19;
constexpr int DISTRICT_TOTAL = 10;

struct municipality {
  int16_t number;                  // the hundreds digit is the OH call district
  char name[MAX_NAME_LENGTH + 1];  // code page 437 text
  int16_t successor;               // 0 for a current municipality; for a former one what it was
                                   // merged into (-1 not known, 0 unresolvable)
};

// The OH call district of an entry: the hundreds digit of its number. The division truncates
// toward zero, so a negative number (the file's three bytes may give -99) is in district 0.
inline int district_of(const municipality& entry) {
  return entry.number / 100;
}

struct municipality_register {
  // Current municipalities in slots 0 .. current_count - 1, former ones in slots 499
  // downwards, both in file order.
  municipality municipalities[MAX_MUNICIPALITIES];
  int current_count;
  int former_count;
  // Index 0..9: current municipalities of OH district 0..9; index DISTRICT_TOTAL: all of them.
  int16_t district_counts[DISTRICT_TOTAL + 1];
  // The file held more entries than the register has slots.
  bool truncated;

  int first_former_slot() const { return MAX_MUNICIPALITIES - former_count; }
};
