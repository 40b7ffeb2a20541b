// The contacts of the station's logs that can count toward a certificate, kept in fixed
// tables: every contact in Finland with the current municipality it counts as, the contacts in
// Finland whose municipality the log does not give (they may confirm the others), and what
// could not be counted.
#pragma once

#include <cstdint>
#include <cstdio>

#include "data/register.h"

constexpr int MAX_LOG_FILES = 16;
constexpr int MAX_LOG_CONTACTS = 131072;
constexpr int MAX_UNPLACED_CONTACTS = 65536;
constexpr int MUNICIPALITY_NUMBERS = 1000;  // what a log's three digits can give
constexpr int LOG_CALL_CAPACITY = 16;
constexpr int LOG_MODE_CAPACITY = 8;
constexpr int LOG_NAME_CAPACITY = 64;
// The own-district groups: OH0 .. OH9, then the contacts whose own district is not known.
constexpr int OWN_DISTRICT_UNKNOWN = 10;
constexpr int OWN_GROUPS = 11;

enum contact_flag : uint8_t {
  CONTACT_CW = 1,
  CONTACT_RELAYED = 2,  // through a repeater, an echo or the internet
  CONTACT_AURORA = 4,
  CONTACT_CONFIRMED = 8,
  CONTACT_MATCHED = 16,  // a contact without municipality that another contact's entry covers
};

struct log_contact {
  char call[LOG_CALL_CAPACITY];  // upper case
  char mode[LOG_MODE_CAPACITY];
  int32_t date;  // YYYYMMDD; 0 when the log gives none
  int16_t slot;  // the current municipality's slot in the register
  int8_t band;   // index of the band table, or BAND_UNKNOWN
  int8_t own_group;
  uint8_t flags;
};

// A contact in Finland whose municipality the log does not give.
struct unplaced_contact {
  char call[LOG_CALL_CAPACITY];
  int32_t date;
  int8_t band;
  uint8_t flags;
};

struct log_file_summary {
  char name[LOG_NAME_CAPACITY];  // code page 437
  int records;
  int identified;
};

struct log_book {
  log_file_summary files[MAX_LOG_FILES];
  int file_count;
  int records;
  int in_finland;
  int identified;  // contacts in Finland whose current municipality is known
  int broken_records;
  int32_t last_date;
  // Contacts in Finland by a municipality number that the register has not, or whose former
  // municipality leads to no current one.
  int unknown_numbers[MUNICIPALITY_NUMBERS];
  // Contacts in Finland left out because a table was full.
  int left_out;
  log_contact contacts[MAX_LOG_CONTACTS];
  int contact_count;
  unplaced_contact unplaced[MAX_UNPLACED_CONTACTS];
  int unplaced_count;
};

// Empties the book (the tables' rows are overwritten as contacts come).
void clear_log_book(log_book& book);

// Reads one ADI log into the book; name is how the user gave it. own_slot is the current
// municipality of contacts without MY_STATE (-1 when not known). Returns the records read.
int read_log(log_book& book, const municipality_register& registry, FILE* in, const char* name,
             int own_slot);

// Once every log is read: a confirmed contact without municipality confirms the contacts with
// the same call, date and band.
void finish_log_book(log_book& book);

// The current municipality's slot that a municipality number counts as, or -1.
int current_slot_of_number(const municipality_register& registry, int number);

// The slot of the municipality whose name is name (ASCII letters and å, ä, ö folded): the
// current one where a current and a former entry share it, none where several current ones do.
// Returns the current municipality's slot it counts as, or -1.
int current_slot_of_name(const municipality_register& registry, const char* name);
