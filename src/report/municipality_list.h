// The current municipalities by OH district, three columns filled top to bottom.
#pragma once

#include <cstdio>

void print_municipality_list(FILE* out);

// Writes the district block that begins at current slot start; returns the slot after it.
int print_district_group(FILE* out, int start);
