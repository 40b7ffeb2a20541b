// The contacts of the station's logs that can count toward a certificate: every contact in
// Finland with the current municipality it counts as, the contacts in Finland whose
// municipality the logs do not give (they may confirm the others), and what could not be
// counted, so that the user can find it in the logger. The tables grow with the logs, up to
// their limits.
//
// A book goes through its phases in this order, each once but the last two:
// 1. clear_log_book empties it (and forgets the station's municipality).
// 2. read_log, for every log: the contacts and the contacts without municipality as the logs
//    hold them, in the order read, each record's key where it is no contact of either kind
//    (other_keys, in runs), the counts and the problems.
// 3. set_station_municipality, at any time after the clearing (again when the user gives the
//    station another one): what own_group_of and own_slot_of give a contact whose log names no
//    own municipality. No other phase reads it.
// 4. finish_log_book, once every log is read: marks the copies and the confirmations of
//    another log's contacts, matches the contacts without municipality, takes the copies off
//    the counts, lets the other records' keys go, and re-sorts `unplaced` by call, date, band,
//    time and mode (then as read). No log can be read after it.
// 5. apply_marks (log/marks.h), once the book is finished, again as marks are added: finds the
//    marks' contacts in `unplaced` by that order and adds the contacts it gives a municipality
//    to `contacts`, leaving `unplaced` in its order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "data/register.h"
#include "data/register_lookup.h"
#include "log/adif_reader.h"
#include "log/adif_values.h"

constexpr int MAX_LOG_FILES = 16;
constexpr int MAX_LOG_CONTACTS = 1048576;
constexpr int MAX_UNPLACED_CONTACTS = 524288;
// The report lists the calls of this many contacts without municipality at the most.
constexpr int MAX_LISTED_UNPLACED = 65536;
// What is kept of the records that could not be counted, to name them in the report.
constexpr int MAX_NAMED_PROBLEMS = 1000;
constexpr int LOG_CALL_CAPACITY = ADIF_CALL_CAPACITY;
constexpr int LOG_MODE_CAPACITY = 12;
constexpr int LOG_NAME_CAPACITY = 64;
constexpr int LOG_VALUE_CAPACITY = ADIF_NUMBER_CAPACITY + 1;
// The own-district groups: OH0 .. OH9, then the contacts whose own district is not known.
constexpr int OWN_DISTRICT_UNKNOWN = 10;
constexpr int OWN_GROUPS = 11;
// A contact whose log gives no own municipality: it was made from the station's own one.
constexpr int OWN_DISTRICT_OF_STATION = -1;
// A contact made from abroad (MY_DXCC neither Finland nor Åland): it counts for no certificate.
constexpr int OWN_DISTRICT_ABROAD = -2;
// The own municipality of a contact, where not a current slot.
constexpr int OWN_SLOT_OF_STATION = -1;
constexpr int OWN_SLOT_UNKNOWN = -2;
constexpr int MAX_STATION_CALLS = 16;
constexpr int MAX_OWN_VALUES = 64;
constexpr int16_t NO_TIME = -1;
constexpr int MAX_MODES = 256;  // more distinct modes than this are told apart no longer

enum contact_flag : uint16_t {
  CONTACT_CW = 1,
  CONTACT_RELAYED = 2,  // through a repeater, an echo or the internet
  CONTACT_AURORA = 4,
  CONTACT_CONFIRMED = 8,
  CONTACT_MATCHED = 16,    // a contact without municipality that another contact's entry covers
  CONTACT_DUPLICATE = 32,  // the logs hold the same contact again: it counts once, elsewhere
  CONTACT_CONFIRMS_OTHER_LOG = 64,  // a confirmation of another log's contact, no contact
  // A contact without municipality that the user gave one (MERKITYT.ADI): it is among the
  // contacts now, and is CONTACT_MATCHED too.
  CONTACT_MARKED = 128,

  // Confirmed through LoTW (LOTW_QSL_RCVD, or another log's record: a LoTW report's), which
  // the award manager checks there; a contact confirmed without it has a card.
  CONTACT_LOTW = 256,

  // The station's own confirmation: its card went out (QSL_SENT Y, or a QSL_SDATE), it was
  // uploaded to LoTW (LOTW_QSL_SENT Y), and whether the log tells either at all, so that a
  // contact to confirm is told as one to send a card for or one to wait for.
  CONTACT_CARD_SENT = 512,
  CONTACT_LOTW_SENT = 1024,
  CONTACT_SENT_TOLD = 2048,
};

// What a contact without municipality passes on to the contact it is counted as (a copy, or a
// contact the user gives a municipality): its confirmations, and what it tells of the cards
// sent.
constexpr uint16_t PASSED_ON_FLAGS =
    CONTACT_CONFIRMED | CONTACT_LOTW | CONTACT_CARD_SENT | CONTACT_LOTW_SENT | CONTACT_SENT_TOLD;

// The contacts are kept small, for logs of hundreds of thousands of them: their calls and
// QTHs in the book's texts, their modes in its table of modes; 24 bytes, two of them padding.
struct log_contact {
  uint32_t call;     // in the book's texts, upper case
  int32_t date;      // YYYYMMDD; 0 when the log gives none
  int16_t time;      // minutes after midnight, or NO_TIME
  int16_t slot;      // the current municipality's slot in the register
  int16_t own_slot;  // the own municipality's current slot, OWN_SLOT_OF_STATION or _UNKNOWN
  int8_t band;       // index of the band table, or BAND_UNKNOWN
  int8_t own_group;  // 0..9, OWN_DISTRICT_UNKNOWN, _OF_STATION or _ABROAD
  uint16_t flags;
  uint8_t file;  // the log it was read from
  uint8_t mode;  // in the book's table of modes
  // The register's slot of the former municipality that the log named (its STATE or QTH),
  // which the card gives, or 0 where the log named the current one: no former one is in slot
  // 0, which a current one holds.
  int16_t former_slot;
};
static_assert(sizeof(log_contact) == 24, "a contact grown: say so in the comment above");

// A contact in Finland whose municipality the logs do not give.
struct unplaced_contact {
  uint32_t call;  // in the book's texts, upper case
  uint32_t qth;   // its QTH, which names no municipality, in the book's texts
  int32_t date;
  int16_t time;
  int8_t band;
  // The seconds of its TIME_ON where the log gives them (HHMMSS), else -1: a mark writes the
  // time as the log has it, for the logger to match it.
  int8_t seconds;
  uint16_t flags;
  uint8_t file;
  uint8_t mode;
  uint32_t grid;  // its GRIDSQUARE, in the book's texts
  // Its NAME and ADDRESS, in the book's texts: what else tells the user where it was made from.
  uint32_t name;
  uint32_t address;
  // The own municipality and district, as a log_contact has them, for when the user gives
  // the contact its municipality.
  int16_t own_slot;
  int8_t own_group;
  uint8_t traits;  // its CONTACT_CW, CONTACT_RELAYED and CONTACT_AURORA
};

// A record that could not be counted, as the report names it.
struct named_problem {
  char call[LOG_CALL_CAPACITY];
  char value[LOG_VALUE_CAPACITY];  // the date or the number as the log gives it
  int32_t date;
  int number;         // the municipality number, where that is the problem
  int record_number;  // in its log, from 1
  uint8_t file;
};

// A mark of MERKITYT.ADI that no contact of the logs is, as the report names it.
struct unknown_mark {
  char call[LOG_CALL_CAPACITY];
  int32_t date;  // or 0
  int8_t band;   // or BAND_UNKNOWN
};

// How often the logs name a call as the own station's (STATION_CALLSIGN, else OPERATOR).
struct station_call {
  char call[LOG_CALL_CAPACITY];
  int count;
};

// An own municipality (MY_STATE) that is no number of the register, and how often it is given.
struct own_value {
  char value[LOG_VALUE_CAPACITY];
  int count;
};

struct log_file_summary {
  char name[LOG_NAME_CAPACITY];  // code page 437
  int records;
  int identified;
  // The reading stopped short of the log's end (a read failed, or another program cut the
  // file while it was read): the book holds only the records before, failed_after of them
  // counting the broken ones.
  bool read_failed;
  int failed_after;
};

struct log_book {
  log_file_summary files[MAX_LOG_FILES];
  int file_count;
  // The contacts of the logs, each counted once: a contact held twice is one, and a
  // confirmation of another log's contact is none.
  int records;
  int in_finland;
  int identified;  // contacts in Finland whose current municipality is known
  int broken_records;
  std::vector<named_problem> broken;  // the first MAX_NAMED_PROBLEMS of them
  int invalid_dates;  // records whose date is no date or lies in the future: not counted
  std::vector<named_problem> invalid;
  int duplicates;               // contacts held twice, counted once
  int timeless_duplicates;      // of them, those without a time held by two logs
  int confirmations_from_logs;  // records that confirm a contact of another log
  int32_t last_date;
  // Dates after this one are in the future (the day the program runs and one for time zones).
  int32_t latest_date;
  // Contacts in Finland by a municipality number that the register has not, or whose former
  // municipality leads to no current one.
  int unknown_numbers[MUNICIPALITY_NUMBERS];
  std::vector<named_problem> unknown;
  // Contacts whose own municipality (MY_STATE) the register does not know.
  int unknown_own;
  own_value unknown_own_values[MAX_OWN_VALUES];
  int unknown_own_value_count;
  // Contacts in Finland left out because a table was full.
  int left_out;
  std::vector<log_contact> contacts;
  std::vector<unplaced_contact> unplaced;
  // The contacts' calls and QTHs, each ended by a 0; the text at 0 is the empty one.
  std::string texts;
  char modes[MAX_MODES][LOG_MODE_CAPACITY];  // upper case; the first is the empty one
  int mode_count;
  // Every other record's key (call, date, time, band, mode), to find those held twice.
  std::vector<uint64_t> other_keys;
  std::vector<uint32_t> other_runs;  // where each run of other_keys begins, each in order
  // The own station as the logs tell it: its calls, and its municipality numbers (MY_STATE).
  station_call station_calls[MAX_STATION_CALLS];
  int station_call_count;
  int own_numbers[MUNICIPALITY_NUMBERS];
  // The own municipality (a current slot, or -1) and district of the contacts made from it.
  int station_slot;
  int station_group;
  register_lookup lookup;
  // What MERKITYT.ADI gives that no contact of the logs is, and its broken records.
  int unknown_marks;
  std::vector<unknown_mark> unknown_mark_list;  // the first MAX_NAMED_PROBLEMS of them
  int broken_marks;
  // The book as the logs alone left it, taken before the first mark is applied, so that the
  // marks can be applied again from it once one is taken back or changed.
  struct unmarked_state {
    bool taken;
    size_t contacts;
    int records;
    int in_finland;
    int identified;
    int confirmations_from_logs;
    std::vector<uint16_t> unplaced_flags;
  } unmarked;
};

// Empties the book; dates after the day after today count as in the future.
void clear_log_book(log_book& book, time_t now);

// The result of read_log for a file that is ADIF's XML form, which is not read.
constexpr int LOG_IS_ADX = -1;

// How a long log is read in parts side by side, where its bytes can be read at any place:
// by at most `threads` threads, in parts of at least `least_part` bytes each, when it has at
// least `least_log` bytes.
struct log_parts {
  const log_bytes* bytes;  // null: the log is read from its stream alone
  int threads;             // 1: by this thread alone
  long long least_part;
  long long least_log = 0;
};

// How the program reads a log where it may run on `processors` CPUs: up to ten threads, in
// parts of at least 128 kB, a log of at least 4 MB.
log_parts log_parts_for(const log_bytes* bytes, int processors);

// The result of read_log for a log that memory did not suffice for: the book is as it was.
constexpr int LOG_OUT_OF_MEMORY = -2;

// Reads one ADI log into the book; name is how the user gave it. Returns the records read,
// LOG_IS_ADX or LOG_OUT_OF_MEMORY. Read in parts or not, the book is the same.
int read_log(log_book& book, const municipality_register& registry, FILE* in, const char* name,
             const log_parts& parts = {nullptr, 1, 0});

// The station's own municipality (a current slot, or -1 when not known): the own district of
// every contact whose log gives none.
void set_station_municipality(log_book& book, const municipality_register& registry, int slot);

// The own district group of a contact: 0..9, OWN_DISTRICT_UNKNOWN or OWN_DISTRICT_ABROAD.
int own_group_of(const log_book& book, const log_contact& contact);

// The own municipality's current slot of a contact, or -1 when not known.
int own_slot_of(const log_book& book, const log_contact& contact);

// The call the logs most often give as the own station's, or null.
const char* most_frequent_station_call(const log_book& book);

// The municipality number the logs most often give as the own one (MY_STATE), or -1.
int most_frequent_own_number(const log_book& book);

// Once every log is read: the contacts held twice are counted once, and a confirmed contact
// without municipality confirms the contacts with the same call, date and band. Worked out by
// up to `threads` threads; the book is the same. False where memory did not suffice: the book
// is then emptied of its logs.
bool finish_log_book(log_book& book, int threads = 1);

// How many threads the finishing of this book is worth on `processors` CPUs.
int finish_threads_worth(const log_book& book, int processors);

// Whether a contact in Finland still lacks a municipality: no contact of the logs or mark
// gives it one, it is no copy of another and no confirmation of another log's contact.
inline bool lacks_municipality(const unplaced_contact& contact) {
  return (contact.flags & (CONTACT_MATCHED | CONTACT_DUPLICATE | CONTACT_CONFIRMS_OTHER_LOG)) == 0;
}

// The seconds of an ADIF TIME_ON of six digits (HHMMSS), or -1 for any other.
inline int8_t adif_time_seconds(const char (&text)[ADIF_NUMBER_CAPACITY]) {
  if (adif_time_value(text) == NO_TIME || strlen(text) != 6) {
    return -1;
  }
  int seconds = (text[4] - '0') * 10 + (text[5] - '0');
  return static_cast<int8_t>(seconds < 60 ? seconds : -1);
}

// The order of contacts by call, date and band (the order of the contacts without
// municipality once the book is finished), where the calls are upper case.
inline int compare_call_date_band(const char* call_a, int32_t date_a, int band_a,
                                  const char* call_b, int32_t date_b, int band_b) {
  int by_call = strcmp(call_a, call_b);
  if (by_call != 0) {
    return by_call;
  }
  if (date_a != date_b) {
    return date_a < date_b ? -1 : 1;
  }
  return band_a - band_b;
}

// A call or a QTH of the book's texts.
inline const char* text_of(const log_book& book, uint32_t at) {
  return book.texts.c_str() + at;
}

inline const char* mode_of(const log_book& book, uint8_t mode) {
  return book.modes[mode];
}

// A YYYYMMDD date as the program writes dates, day.month.year ("5.1.2024").
void format_log_date(int32_t date, char* text, size_t capacity);

// A time in minutes after midnight as the program writes times: hours and minutes of two
// digits each with a period between ("09.05"), in universal time as the logs give it; empty
// for NO_TIME.
void format_log_time(int16_t time, char* text, size_t capacity);

// The YYYYMMDD date of a moment, in universal time.
int32_t date_of(time_t moment);
