// The certificate requirements as box-drawn tables, up to four certificates of a kind side by side.
#pragma once

#include <cstdio>

#include "data/certificates.h"

// Returns the number of certificates printed (0 when there are none).
int print_requirements(FILE* out, const certificate_set& set);

// One table for certificates first .. end - 1; returns their number.
int print_requirement_table(FILE* out, const certificate_set& set, int first, int end);

// The text of row keyword (a cert_keywords index) of a certificate's table, as the tables show
// it (text may hold it); null for a blank cell.
const char* requirement_text(const certificate& record, int keyword, char* text, size_t capacity);
