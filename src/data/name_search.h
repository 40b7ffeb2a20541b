// A municipality looked up by its name as a user types it, for a prompt that takes a name: the
// name itself, the name without the letters' marks (brando), with the marks lost as loggers
// that know only ASCII lose them (Jyvskyl), a beginning (kauni), and where nothing fits the
// nearest names. Both languages' names and the former municipalities count.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/municipality.h"
#include "data/register_lookup.h"

constexpr int NAME_SEARCH_KEPT = 8;         // candidates kept where several fit
constexpr int NAME_SEARCH_NEAREST = 3;      // nearest names kept where none fits
constexpr int NAME_SEARCH_TYPED_MOST = 40;  // a longer text is no name

enum class name_match {
  exact,    // the typed text is a name (ASCII letters and å, ä, ö folded)
  unique,   // one municipality fits otherwise
  several,  // several fit: the candidates, for the user to take one by its number
  none,     // none fits: the candidates are the nearest names, best first, where any is near
};

// How the candidates fit the typed text.
enum class name_fit { name, without_marks, lost_marks, beginning, nearest };

struct name_candidate {
  // The name that fits: the register's, the other language's or a former municipality's.
  char name[KNOWN_NAME_CAPACITY];
  // The register's entry (current or former) that the name is; for a name in the other
  // language or of a former municipality without an entry, the entry it leads to.
  int16_t slot;
  int16_t current;  // the current slot it counts as, or -1 where it leads to none
};

struct name_search_result {
  name_match kind;
  name_fit fit;
  int count;  // how many fit; where several do, the first NAME_SEARCH_KEPT by number are kept
  int kept;
  name_candidate candidates[NAME_SEARCH_KEPT];
};

// Looks a typed name (code page 437) up in the register. Spaces around it do not count.
name_search_result search_name(const municipality_register& registry, const char* typed);

// Room for what municipality_of_answer says of an answer it does not take: a few lines.
constexpr int ANSWER_REFUSAL_CAPACITY = 320;

// A municipality given at a prompt by its number (one to three digits) or by its name as
// search_name finds it: the number of the register's entry that it names (a former
// municipality's own where the user named one, which counts as the current one it leads to),
// or -1 with what to tell the user in refusal, lines of at most 79 columns: the candidates
// with their numbers where several fit, to take one of by its number, or the nearest names.
int municipality_of_answer(const municipality_register& registry, const char* typed, char* refusal,
                           size_t capacity);
