// Loading the municipality register from OHCS.TXT, and the text of its entries for the reports.
#pragma once

#include <cstdio>

#include "data/municipality.h"

constexpr int ENTRY_TEXT_MAX = 35;

// Fills the register from an OHCS.TXT stream, then resolves successors and counts districts.
// Returns current_count.
int load_municipalities(municipality_register& registry, FILE* in);

// The text of one register entry, for the reports.
struct entry_text {
  char bytes[ENTRY_TEXT_MAX + 1];
};

// "%03d %s" of the slot's number and name, cut or filled with spaces to width (at most 35),
// in text. Returns text's bytes.
const char* format_entry(const municipality_register& registry, int slot, int width,
                         entry_text& text);
