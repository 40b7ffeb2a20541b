// The municipality codes of Statistics Finland, which many lists use instead of the ADIF
// standard's numbers (Helsinki is 091 there, 206 in ADIF).
#pragma once

struct statistics_code {
  int code;
  const char* name;  // code page 437
};

extern const statistics_code STATISTICS_CODES[];
extern const int STATISTICS_CODE_COUNT;
