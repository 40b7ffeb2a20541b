// Each former municipality with the current municipality that a contact with it counts as.
#pragma once

#include <cstdio>

#include "data/register.h"
#include "report/paged_output.h"

void print_former_list(FILE* out, const municipality_register& registry, report_page_state& page);
