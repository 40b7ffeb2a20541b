// The municipalities whose names in Finnish and in Swedish differ (Espoo, Esbo), from
// Statistics Finland's classification: a QTH may give either, whichever the register holds.
#pragma once

// The names are kept in the table itself, which so needs no relocation and stays read-only.
struct municipality_name_pair {
  char finnish[24];  // code page 437
  char swedish[24];
};

extern const municipality_name_pair SWEDISH_NAMES[];
extern const int SWEDISH_NAME_COUNT;
