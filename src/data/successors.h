// What the register derives once it is loaded: where every former municipality leads, and how
// many current municipalities each OH district has.
#pragma once

#include "data/municipality.h"

// Follows every former municipality's chain of mergers to a current municipality (-1 when the
// chain ends where the file names no successor, 0 when it cannot be resolved).
void resolve_successors(municipality_register& registry);

void count_districts(municipality_register& registry);

// The slot of the current municipality with this number, or -1 (the current entries ascend).
int find_current(const municipality_register& registry, int number);

// The slot of the entry with this number: the current municipality, else the first former one
// in file order; -1 when the register has neither.
int find_entry(const municipality_register& registry, int number);
