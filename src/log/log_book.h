// The contacts of the station's logs that can count toward a certificate, kept in fixed
// tables: every contact in Finland with the current municipality it counts as, the contacts in
// Finland whose municipality the log does not give (they may confirm the others), and what
// could not be counted.
#pragma once

#include <cstdint>
#include <cstdio>

#include "data/register.h"
#include "log/adif_reader.h"

constexpr int MAX_LOG_FILES = 16;
constexpr int MAX_LOG_CONTACTS = 131072;
constexpr int MAX_UNPLACED_CONTACTS = 65536;
constexpr int MUNICIPALITY_NUMBERS = 1000;  // what a log's three digits can give
constexpr int LOG_CALL_CAPACITY = ADIF_CALL_CAPACITY;
constexpr int LOG_MODE_CAPACITY = 12;
constexpr int LOG_NAME_CAPACITY = 64;
// The own-district groups: OH0 .. OH9, then the contacts whose own district is not known.
constexpr int OWN_DISTRICT_UNKNOWN = 10;
constexpr int OWN_GROUPS = 11;
// A contact whose log gives no own municipality: it was made from the station's own one.
constexpr int OWN_DISTRICT_OF_STATION = -1;
// A contact made from abroad (MY_DXCC neither Finland nor Åland): it counts for no certificate.
constexpr int OWN_DISTRICT_ABROAD = -2;
constexpr int MAX_STATION_CALLS = 16;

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
  int32_t date;      // YYYYMMDD; 0 when the log gives none
  int16_t slot;      // the current municipality's slot in the register
  int8_t band;       // index of the band table, or BAND_UNKNOWN
  int8_t own_group;  // 0..9, OWN_DISTRICT_UNKNOWN, _OF_STATION or _ABROAD
  uint8_t flags;
};

// A contact in Finland whose municipality the log does not give.
struct unplaced_contact {
  char call[LOG_CALL_CAPACITY];
  int32_t date;
  int8_t band;
  uint8_t flags;
};

// How often the logs name a call as the own station's (STATION_CALLSIGN, else OPERATOR).
struct station_call {
  char call[LOG_CALL_CAPACITY];
  int count;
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
  // The own station as the logs tell it: its calls, and its municipality numbers (MY_STATE).
  station_call station_calls[MAX_STATION_CALLS];
  int station_call_count;
  int own_numbers[MUNICIPALITY_NUMBERS];
  // The own district of the contacts made from the station's own municipality.
  int station_group;
};

// Empties the book (the tables' rows are overwritten as contacts come).
void clear_log_book(log_book& book);

// Reads one ADI log into the book; name is how the user gave it. Returns the records read.
int read_log(log_book& book, const municipality_register& registry, FILE* in, const char* name);

// The station's own municipality (a current slot, or -1 when not known): the own district of
// every contact whose log gives none.
void set_station_municipality(log_book& book, const municipality_register& registry, int slot);

// The own district group of a contact: 0..9, OWN_DISTRICT_UNKNOWN or OWN_DISTRICT_ABROAD.
int own_group_of(const log_book& book, const log_contact& contact);

// The call the logs most often give as the own station's, or null.
const char* most_frequent_station_call(const log_book& book);

// The municipality number the logs most often give as the own one (MY_STATE), or -1.
int most_frequent_own_number(const log_book& book);

// Once every log is read: a confirmed contact without municipality confirms the contacts with
// the same call, date and band.
void finish_log_book(log_book& book);

// A YYYYMMDD date as the program writes dates, day.month.year ("5.1.2024").
void format_log_date(int32_t date, char* text, size_t capacity);

// The current municipality's slot that a municipality number counts as, or -1.
int current_slot_of_number(const municipality_register& registry, int number);

// The slot of the municipality whose name is name (ASCII letters and å, ä, ö folded): the
// current one where a current and a former entry share it, none where several current ones do.
// Returns the current municipality's slot it counts as, or -1.
int current_slot_of_name(const municipality_register& registry, const char* name);
