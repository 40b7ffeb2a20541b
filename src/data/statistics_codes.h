// The municipality codes of Statistics Finland, which many lists use instead of the ADIF
// standard's numbers (Helsinki is 091 there, 206 in ADIF).
#pragma once

struct statistics_code {
  int code;
  char name[24];  // code page 437, kept in the table, which so stays read-only
};

extern const statistics_code STATISTICS_CODES[];
extern const int STATISTICS_CODE_COUNT;
