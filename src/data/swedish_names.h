// The municipalities whose names in Finnish and in Swedish differ (Espoo, Esbo), from
// Statistics Finland's classification: a QTH may give either, whichever the register holds.
#pragma once

struct municipality_name_pair {
  const char* finnish;  // code page 437
  const char* swedish;
};

extern const municipality_name_pair SWEDISH_NAMES[];
extern const int SWEDISH_NAME_COUNT;
