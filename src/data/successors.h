// What the register derives once it is loaded: where every former municipality leads, and how
// many current municipalities each OH district has.
#pragma once

#include <cstdint>

constexpr int DISTRICT_TOTAL = 10;

// Index 0..9: current municipalities of OH district 0..9; index DISTRICT_TOTAL: all of them.
extern int16_t district_counts[DISTRICT_TOTAL + 1];

// Follows every former municipality's chain of mergers to a current municipality (-1 when the
// chain ends where the file names no successor, 0 when it cannot be resolved).
void resolve_successors();

void count_districts();

// The slot of the current municipality with this number, or -1 (the current entries ascend).
int find_current(int number);
