// A log book as text, every field of it: two books that read alike hold the same. The oracle
// of the ways of reading and finishing a log (the tests and the fuzz target) compares these.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "log/log_book.h"

namespace book_description {

// The kind leads each line, so the same problem kept in another of the book's lists gives another
// text. Lines keep the order of the vector, which makes a difference in order a difference between
// the books.
inline void describe_problems(std::string& text, const char* kind,
                              const std::vector<named_problem>& problems) {
  for (const named_problem& problem : problems) {
    text += std::string(kind) + " " + problem.call + " '" + problem.value + "' " +
            std::to_string(problem.date) + " " + std::to_string(problem.number) + " #" +
            std::to_string(problem.record_number) + " file " + std::to_string(problem.file) + "\n";
  }
}

inline std::string described(const log_book& book) {
  std::string text;
  auto line = [&text](const char* name, long long value) {
    text += std::string(name) + " " + std::to_string(value) + "\n";
  };
  for (int i = 0; i < book.file_count; i++) {
    text += std::string("file ") + book.files[i].name + " " +
            std::to_string(book.files[i].records) + " " + std::to_string(book.files[i].identified) +
            "\n";
  }
  line("records", book.records);
  line("in Finland", book.in_finland);
  line("identified", book.identified);
  line("broken", book.broken_records);
  line("invalid dates", book.invalid_dates);
  line("last date", book.last_date);
  line("unknown own", book.unknown_own);
  line("left out", book.left_out);
  line("duplicates", book.duplicates);
  line("timeless duplicates", book.timeless_duplicates);
  line("confirmations from logs", book.confirmations_from_logs);
  describe_problems(text, "broken", book.broken);
  describe_problems(text, "invalid", book.invalid);
  describe_problems(text, "unknown", book.unknown);
  // A number is written if either of its counts is not zero, and both counts are then given: an
  // own count of 2 alone at 101 reads "number 101 0 2". A number left out thus means two zeros,
  // and no difference is lost.
  for (int number = 0; number < MUNICIPALITY_NUMBERS; number++) {
    if (book.unknown_numbers[number] != 0 || book.own_numbers[number] != 0) {
      text += "number " + std::to_string(number) + " " +
              std::to_string(book.unknown_numbers[number]) + " " +
              std::to_string(book.own_numbers[number]) + "\n";
    }
  }
  for (int i = 0; i < book.unknown_own_value_count; i++) {
    text += std::string("own value ") + book.unknown_own_values[i].value + " " +
            std::to_string(book.unknown_own_values[i].count) + "\n";
  }
  for (int i = 0; i < book.station_call_count; i++) {
    text += std::string("station ") + book.station_calls[i].call + " " +
            std::to_string(book.station_calls[i].count) + "\n";
  }
  // Calls and modes are looked up through the book and written as text, so the values stored in
  // the contact for them are not themselves compared. The order of the contacts is.
  for (const log_contact& c : book.contacts) {
    char entry[160];
    // A field added here has to fit the buffer with the rest, since snprintf cuts a longer line
    // and its line end goes first.
    snprintf(entry, sizeof entry, "contact %s %d %d %d %d %d %d %d %d %s %d\n",
             text_of(book, c.call), c.date, c.time, c.slot, c.own_slot, c.band, c.own_group,
             c.flags, c.file, mode_of(book, c.mode), c.former_slot);
    text += entry;
  }
  for (const unplaced_contact& c : book.unplaced) {
    char entry[400];
    // The quotes show where a free text begins and ends: an empty one reads '' and cannot run into
    // its neighbour.
    snprintf(entry, sizeof entry, "unplaced %s '%s' '%s' '%s' '%s' %d %d %d %d %d %s %d %d %d\n",
             text_of(book, c.call), text_of(book, c.qth), text_of(book, c.grid),
             text_of(book, c.name), text_of(book, c.address), c.date, c.time, c.band, c.flags,
             c.file, mode_of(book, c.mode), c.own_slot, c.own_group, c.traits);
    text += entry;
  }
  // In runs of their own, which the parts of a log make more of.
  std::vector<uint64_t> keys = book.other_keys;
  // A sorted copy takes the order of the keys out of the comparison but keeps how many there are:
  // 5, 3, 5 gives 3, 5, 5.
  std::sort(keys.begin(), keys.end());
  for (uint64_t key : keys) {
    text += "other " + std::to_string(key) + "\n";
  }
  return text;
}

// A log's bytes in memory, read at any place as a file's are; reads fail from fails_at on,
// where that is given.
class string_bytes final : public log_bytes {
 public:
  // Only a reference to the string is kept, so the string must outlive this object and a temporary
  // must not be passed. With 10 bytes and fails_at 4 the readable end is 4; the default leaves it
  // at 10.
  explicit string_bytes(const std::string& bytes, size_t fails_at = std::string::npos)
      : bytes_(bytes), end_(std::min(bytes.size(), fails_at)) {}
  size_t read_at(long long offset, unsigned char* into, size_t size) const override {
    // This test must come before the subtraction below, which is unsigned and would wrap to a huge
    // size for an offset past the end. With an end of 10, a read of 4 at offset 8 gives 2 bytes,
    // and one at 10 gives 0.
    if (offset >= static_cast<long long>(end_)) {
      return 0;
    }
    size_t got = std::min(size, end_ - static_cast<size_t>(offset));
    memcpy(into, bytes_.data() + offset, got);
    return got;
  }

 private:
  const std::string& bytes_;
  size_t end_;
};

}  // namespace book_description

using book_description::described;
using book_description::string_bytes;
