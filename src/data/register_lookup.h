// What the register tells of a municipality number or name: the current municipality it counts
// as. A log, a mark and the own station's data name municipalities by number or by name, and
// each is counted by the same rule.
#pragma once

#include <cstdint>
#include <vector>

#include "data/municipality.h"

constexpr int MUNICIPALITY_NUMBERS = 1000;  // what a log's three digits can give

// The current municipality's slot that a municipality number counts as, or -1.
int current_slot_of_number(const municipality_register& registry, int number);

// The current slot that the entry in slot counts as: itself, or where the former one leads;
// -1 for none.
int current_slot_of_entry(const municipality_register& registry, int slot);

// The slot of the municipality whose name is name (ASCII letters and å, ä, ö folded): the
// current one where a current and a former entry share it, none where several current ones do;
// a municipality's name in Swedish or Finnish names it where the register has the other, and a
// former municipality that the register has no entry for (FORMER_NAMES) names the one it went
// into. A name that names none so names what every known name that is the same without the
// letters' marks names (Brando is Brändö), where they agree. A QTH is read by this rule.
// Returns the current municipality's slot it counts as, or -1.
int current_slot_of_name(const municipality_register& registry, const char* name);

// The register's entry that a name names by the rule of current_slot_of_name, marks and all:
// the current one, else the first former one of that name; for a name in the other language
// or of a former municipality without an entry, the entry of the name it leads to. -1 for none.
int entry_of_name(const municipality_register& registry, const char* name);

// Whether number, which the register does not know, is Statistics Finland's code of a
// municipality that the register has under a number of its own: the log was numbered by them.
bool is_statistics_finland_code(const municipality_register& registry, int number);

// Code page 437 letters folded as a Finnish reader folds them: ASCII and å, ä, ö.
char fold_name_letter(char c);

// Whether two names are one with their letters folded so.
bool same_name(const char* a, const char* b);

// A letter without its mark, as ASCII keyboards and loggers write names (ä, å as A, ö as O, é
// as E), in upper case; a hyphen as a space.
char bare_name_letter(char c);

bool same_bare_name(const char* a, const char* b);

// Room for the longest name of the register and of the tables of names, with its 0.
constexpr int KNOWN_NAME_CAPACITY = 24;

// A name as the QTH rule compares it: ASCII letters and å, ä, ö folded, or without marks.
struct folded_name {
  char text[KNOWN_NAME_CAPACITY];
  int16_t slot;  // the current slot the name counts as, or -1
  // The former municipality's slot that the name names alone (no current one has it, nor
  // another former one), or 0: what a card gives.
  int16_t former_slot;
};

// The current slot of every municipality number and name, worked out from the register at the
// first log and kept for the others: every log is read against the same register.
struct register_lookup {
  bool ready;
  int16_t number_slot[MUNICIPALITY_NUMBERS];
  std::vector<folded_name> names;       // sorted by text, each once
  std::vector<folded_name> bare_names;  // the same without marks
};

void look_up_register(const municipality_register& registry, register_lookup& lookup);

// current_slot_of_name through the register's lookup.
int slot_of_name(const register_lookup& lookup, const char* name);

// The lookup's entry of a name by the same rule, or null: its slot, and its former slot.
const folded_name* entry_of_folded_name(const register_lookup& lookup, const char* name);
