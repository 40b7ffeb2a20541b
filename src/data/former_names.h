// The former municipalities that the register has no entry for (it has room for 500 and holds
// the numbers of the ADIF list and of LoTW), each with the current municipality it went into,
// from Statistics Finland's list of mergers: a QTH or an answer of "Vammala" counts as
// Sastamala, which the register is asked for by that name.
#pragma once

// The names are kept in the table itself, which so needs no relocation and stays read-only.
struct former_municipality_name {
  char former[24];   // code page 437
  char current[24];  // its municipality today, by its Finnish name
};

extern const former_municipality_name FORMER_NAMES[];
extern const int FORMER_NAME_COUNT;
