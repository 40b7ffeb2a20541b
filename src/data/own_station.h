// The own station's data for an award application, kept in OMAT.TXT: keyword lines in the
// style of the certificate file ("Tunnus: OH2ABC").
#pragma once

#include <cstddef>
#include <cstdio>

constexpr int OWN_TEXT_CAPACITY = 64;  // what the line editor can give, and its 0

enum own_keyword_index {
  OWN_CALL = 0,
  OWN_NAME = 1,
  OWN_ADDRESS = 2,
  OWN_POST_OFFICE = 3,
  OWN_MUNICIPALITY = 4,
  OWN_KEYWORD_COUNT = 5,
};

// The keywords of OMAT.TXT, in the order the file and the form give them; ended by null.
extern const char* const own_keywords[OWN_KEYWORD_COUNT + 1];

struct own_station {
  // Tunnus, Nimi, Osoite, Postitoimipaikka as code page 437 text; empty when not given.
  char texts[OWN_MUNICIPALITY][OWN_TEXT_CAPACITY];
  int municipality;  // the own municipality's number, -1 when not given
};

// Fills station from an OMAT.TXT stream (code page 437 or UTF-8); a keyword the file lacks
// stays empty. A "Kunta" that is no number of one to three digits is not given.
void load_own_station(own_station& station, FILE* in);

// The text of OMAT.TXT for station: code page 437, CR LF. Writes at most capacity bytes and
// returns how many.
size_t own_station_text(const own_station& station, char* out, size_t capacity);

// The number that a "Kunta" gives: one to three digits, spaces before them allowed and a space
// and anything (the name) after them; -1 for anything else.
int own_municipality_number(const char* text);
