// The amateur bands of ADIF's band table, in ascending order of frequency.
#pragma once

#include <cstdint>

constexpr int BAND_UNKNOWN = -1;

// The band's index by its ADIF name (case ignored, as "2m" or "70CM"), or BAND_UNKNOWN.
int band_by_name(const char* name);

// The band's index by the word of its name of fewer than eight bytes, the first byte lowest and
// its ASCII letters in lower case (as "70cm"), or BAND_UNKNOWN.
int band_by_lower_word(uint64_t word);

// The band's index of a frequency in MHz as ADIF writes it ("144.300"), or BAND_UNKNOWN.
int band_by_frequency(const char* megahertz);

// The ADIF name of a band's index.
const char* band_name(int band);

// The indexes of the bands from which the certificates' band limits start.
extern const int BAND_2M;
extern const int BAND_70CM;
