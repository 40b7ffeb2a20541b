// What the files of the log book share and no one else needs: where a reading's records go,
// the tables that add up counts by a text, the book's tables that grow with its logs, and the
// readings of one log that the reading in parts falls back on.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "data/register.h"
#include "log/adif_reader.h"
#include "log/log_book.h"

// Where the records of a reading go: a book, the summary of the file, the file's number.
struct record_target {
  log_book& book;
  log_file_summary& file;
  int file_number;
};

// Counts the records the reader gives until one ends at or after until; true when the log
// ended first (book_record.cc).
bool read_records(const record_target& target, const municipality_register& registry,
                  const register_lookup& lookup, adif_reader& reader, long long until);

// The sizes of the tables of a book that grow with a log's records.
struct table_sizes {
  size_t contacts;
  size_t unplaced;
  size_t other_keys;
  size_t texts;
};

table_sizes sizes_of(const log_book& book);

// Makes room in the book's tables for scale times as much again as grown of them (log_parts.cc):
// a table grown to twice its size again and again is copied each time into memory that has not
// been touched, which costs more than the copy.
void make_room_for(log_book& book, const table_sizes& grown, double scale);

// The place of a mode in the book's table of modes, entered while the table has room, else
// the empty one's.
uint8_t mode_index(log_book& book, const char* mode);

// The own district group of a current slot, or OWN_DISTRICT_UNKNOWN for -1.
int district_of_slot(const municipality_register& registry, int slot);

// Adds the count of added to the table's entry of the same text, or enters it while the table
// has room.
template <typename entry, typename text_of_entry>
void add_count(entry* table, int& size, int most, const entry& added, text_of_entry text) {
  for (int i = 0; i < size; i++) {
    if (strcmp(text(table[i]), text(added)) == 0) {
      table[i].count += added.count;
      return;
    }
  }
  if (size < most) {
    table[size++] = added;
  }
}

inline const char* text_of_value(const own_value& value) {
  return value.value;
}

inline const char* text_of_call(const station_call& call) {
  return call.call;
}

// Reads all of the log's records into the book (log_reading.cc).
void read_whole(const record_target& target, const municipality_register& registry,
                adif_reader& reader);

// Where the reading of a log stopped short of its end, after records_read records.
void note_failed_read(log_file_summary& file, int records_read);

// Reads a log whose bytes can be read at any place in part_count parts, by `threads` threads
// (log_parts.cc).
void read_in_parts(const record_target& target, const municipality_register& registry,
                   adif_reader& reader, const log_parts& parts, int part_count, int threads);

// The tables of a book that grow with its logs.
struct growing_tables {
  std::vector<named_problem> broken;
  std::vector<named_problem> invalid;
  std::vector<named_problem> unknown;
  std::vector<log_contact> contacts;
  std::vector<unplaced_contact> unplaced;
  std::string texts;
  std::vector<uint64_t> other_keys;
  std::vector<uint32_t> other_runs;

  void swap_with(log_book& book) {
    broken.swap(book.broken);
    invalid.swap(book.invalid);
    unknown.swap(book.unknown);
    contacts.swap(book.contacts);
    unplaced.swap(book.unplaced);
    texts.swap(book.texts);
    other_keys.swap(book.other_keys);
    other_runs.swap(book.other_runs);
  }
};
