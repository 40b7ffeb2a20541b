// The current municipalities by OH district, three columns filled top to bottom.
#pragma once

#include <cstdio>

#include "data/register.h"
#include "report/paged_output.h"

void print_municipality_list(FILE* out, const municipality_register& registry,
                             report_page_state& page);

// Writes the district block that begins at current slot start; returns the slot after it.
int print_district_group(FILE* out, const municipality_register& registry, report_page_state& page,
                         int start);
