// Each former municipality with the current municipality that a contact with it counts as.
#pragma once

#include <cstdio>

void print_former_list(FILE* out);
