// The finishing of one range of the calls, which holds every contact of its calls: what the
// finishing takes from the book's counts, and where each contact's range is.
#pragma once

#include <cstdint>
#include <vector>

#include "log/log_book.h"

// What the finishing takes from the book's counts.
struct finish_counts {
  int duplicates;
  int timeless_duplicates;  // of them, copies without a time of another log's
  int confirmations;        // records that confirm a contact of another log
  int dropped;              // contacts counted no longer: copies and confirmations
  int dropped_identified;
};

// The first eight bytes of a call as a number in the order of the calls.
inline uint64_t call_start(const char* call) {
  uint64_t start = 0;
  for (int i = 0; i < 8 && call[i] != 0; i++) {
    start |= static_cast<uint64_t>(static_cast<unsigned char>(call[i])) << (8 * (7 - i));
  }
  return start;
}

// The range of the calls of each contact with and without municipality.
struct range_places {
  std::vector<uint8_t> contact_range;
  std::vector<uint8_t> unplaced_range;
};

// Finishes the contacts of one range of the calls; its contacts without municipality are
// gathered in their order.
finish_counts finish_call_range(log_book& book, const range_places& where, uint8_t range,
                                std::vector<unplaced_contact>& gathered);
