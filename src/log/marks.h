// The municipalities that the user gives in the program to contacts whose logs lack one
// (menu entry M), kept in MERKITYT.ADI: ADIF in the ADI form, so that a logger can take them
// back. The file is no log: a mark gives its municipality to a contact of the logs with the
// same call, date and band (and time, where both give one) that has none of its own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "data/register.h"
#include "log/log_book.h"

constexpr int MAX_MARKS = MAX_UNPLACED_CONTACTS;

struct contact_mark {
  char call[LOG_CALL_CAPACITY];  // upper case
  char mode[LOG_MODE_CAPACITY];  // upper case; empty when not known
  int32_t date;                  // YYYYMMDD, or 0
  int16_t time;                  // minutes after midnight, or NO_TIME
  int16_t number;                // the municipality's number in the register (STATE)
  int8_t band;                   // or BAND_UNKNOWN
};

struct mark_set {
  std::vector<contact_mark> marks;  // by call, date, time and band, each contact once
  int broken;                       // records of the file that give no mark
  int left_out;                     // marks past MAX_MARKS
  // The file is there but could not be read whole: it is not written over.
  bool unreadable;
};

// Reads MERKITYT.ADI into marks, which it empties first. A record without a call, with a date
// that is none or lies after latest_date, or with a STATE that the register does not know is
// broken. Returns the marks read.
int read_marks(mark_set& marks, const municipality_register& registry, FILE* in,
               int32_t latest_date);

// Gives each mark's municipality to the contacts of the book that lack one and are the same
// contact; counts in the book the marks that are no contact of the logs. Contacts given one
// before are left as they are, so this may run again after marks are added.
void apply_marks(log_book& book, const municipality_register& registry, const mark_set& marks);

// Records that the user gave the municipality of this number to a contact without one; a mark
// for the same contact is replaced. False when the set is full.
bool add_mark(mark_set& marks, const log_book& book, const unplaced_contact& contact, int number);

// The file's text: a header, and a record for each mark.
std::string marks_file_text(const mark_set& marks, const char* version, time_t now);
