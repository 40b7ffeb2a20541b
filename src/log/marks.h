// The municipalities that the user gives in the program to contacts whose logs lack one
// (menu entry M), kept in MERKITYT.ADI: ADIF in the ADI form, so that a logger can take them
// back. The file is no log: a mark gives its municipality to a contact of the logs with the
// same call, date and band (and time and mode, where both give them) that has none of its own.
// Another program may write the file too (a logger, an editor, a second run): what it holds
// is written back as it was read, byte for byte, and only the marks given in this run anew.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "data/register.h"
#include "log/log_book.h"

constexpr int MAX_MARKS = MAX_UNPLACED_CONTACTS;
// A file longer than this is no file of marks that the program could keep: it is not read.
constexpr long long MAX_MARKS_FILE_BYTES = 256LL * MAX_MARKS;

struct contact_mark {
  char call[LOG_CALL_CAPACITY];  // upper case
  char mode[LOG_MODE_CAPACITY];  // upper case; empty when not known
  int32_t date;                  // YYYYMMDD, or 0
  int32_t record;                // its record in mark_set::records, or -1: written anew
  int16_t time;                  // minutes after midnight, or NO_TIME
  int16_t number;                // the municipality's number in the register (STATE)
  int8_t band;                   // or BAND_UNKNOWN
  int8_t seconds;                // of the time, where the log gives them; else -1
  bool given;                    // given in this run, by the user
};

// Where a record of the file lies in mark_set::bytes: [begin, end).
struct mark_record {
  long long begin;
  long long end;
};

struct mark_set {
  // By call, date, time, band and mode; marks of the same contact in the order of the file,
  // the last of which counts.
  std::vector<contact_mark> marks;
  int broken;    // records of the file that give no mark
  int left_out;  // marks past MAX_MARKS
  // The file is there but could not be read whole: it is not written over.
  bool unreadable;
  bool too_long;  // longer than MAX_MARKS_FILE_BYTES, and not read
  // The file as it was read: its bytes, its header (the bytes before header_end, none when
  // the file held neither a header nor a record) and each record, with the blanks and line
  // ends before it and its own line end, in the file's order.
  std::string bytes;
  long long header_end;
  bool has_header;
  std::vector<mark_record> records;
  // Where the bytes of the file's own end: at its end, or where a record begins that the file
  // ends in before its <EOR>, as an end of the program in the middle of an append leaves it.
  // That record is no mark, nor broken, and is not written back.
  long long kept_end;
};

// The order of a mark_set's marks: by call, date, time, band and mode.
bool mark_before(const contact_mark& a, const contact_mark& b);

// Reads MERKITYT.ADI into marks, which it empties first. A record without a call, with a date
// that is none or lies after latest_date, or with a STATE that the register does not know is
// broken. Returns the marks read, a record each.
int read_marks(mark_set& marks, const municipality_register& registry, FILE* in,
               int32_t latest_date);

// Whether the file can be written again from the set: all of it was read, and each record.
bool can_rewrite(const mark_set& marks);

// Gives each mark's municipality to the contacts of the book that lack one and are the same
// contact; counts in the book the marks that are no contact of the logs. Contacts given one
// before are left as they are, so this may run again after marks are added.
void apply_marks(log_book& book, const municipality_register& registry, const mark_set& marks);

// Gives the municipalities of marks just given (one of each contact) to their contacts, in a
// time that grows with these marks, not with those before them.
void apply_given_marks(log_book& book, const municipality_register& registry,
                       std::vector<contact_mark> given);

// Returns the book to what the logs alone gave, and applies the marks to it: after a mark
// was taken back, changed or removed.
void apply_marks_again(log_book& book, const municipality_register& registry,
                       const mark_set& marks);

// Removes the marks of these contacts (call, date, time, band, mode) that give this number;
// returns how many it removed.
int remove_marks(mark_set& marks, const std::vector<contact_mark>& removed);

// The mark that gives the municipality of this number to a contact without one.
contact_mark mark_of(const log_book& book, const unplaced_contact& contact, int number);

// Whether the mark gives its municipality to the contact: the file does not tell them apart.
bool mark_matches(const log_book& book, const contact_mark& mark, const unplaced_contact& contact);

// The contacts without municipality of the book, other than the one at this place among them,
// that a mark of it would give its municipality too: the file cannot tell them from it.
std::vector<size_t> contacts_alike(const log_book& book, size_t contact);

// How many marks the set would gain from these marks: those of a contact it has no mark of.
int marks_to_add(const mark_set& marks, const std::vector<contact_mark>& added);

// Records that the user gave the municipality of this number to a contact without one; the
// marks of the same contact (call, date, time, band, mode) are replaced. False when the set is
// full.
bool add_mark(mark_set& marks, const contact_mark& mark);
bool add_mark(mark_set& marks, const log_book& book, const unplaced_contact& contact, int number);

// Adds to marks, the file as another program left it, the marks given in this run that it
// lacks: the ones of given whose contact it has no mark of with the same number. Returns how
// many it added.
int keep_given_marks(mark_set& marks, const mark_set& given);

// The file's text: the header and the records as read, except those whose marks were given
// anew, and a record for each mark given; a file of no header gets one.
std::string marks_file_text(const mark_set& marks, const char* version, time_t now);

// The set as reading marks_file_text's text back would give it: its bytes that text, each
// mark with its record there. For the set to go on from once the text is in the file.
mark_set marks_as_written(const mark_set& marks, const char* version, time_t now);

// Whether the marks given anew can be added at the end of the file as it is: it holds a
// header or a record, and ends in no cut record.
bool can_append(const mark_set& marks);

// The records of the marks given anew (and a line end before them where the file lacks one),
// to go at the end of the file; empty when there are none.
std::string marks_to_append(const mark_set& marks);

// Takes into the set the text of marks_to_append once it is at the end of the file: the marks
// given anew are the file's records now. The time grows with the marks, not with the file.
void take_appended(mark_set& marks, const std::string& appended);

// Whether the file holds records of no mark any longer (of marks given anew or removed since
// it was read or written): it is to be written whole again, for its last to count.
bool has_superseded_records(const mark_set& marks);
