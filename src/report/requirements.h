// The certificate requirements as box-drawn tables, up to four certificates of a kind side by side.
#pragma once

#include <cstdio>

// Returns the number of certificates printed (0 when there are none).
int print_requirements(FILE* out);

// One table for certificates first .. end - 1; returns their number.
int print_requirement_table(FILE* out, int first, int end);
