// The keys that tell one contact from another: their hashes, the bucket sort of entries by a
// hash, and the keys of the records that are no contacts with or without municipality, kept in
// runs, in which the copies are found. Inline where each record or contact takes them.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "log/adif_values.h"
#include "log/log_book.h"
#include "text/ascii.h"

// Mixes a word into a hash: a multiply that carries every bit upward, a shift that brings the
// high ones back down.
constexpr uint64_t mix_word(uint64_t hash, uint64_t word) {
  hash = (hash ^ word) * 0x9E3779B97F4A7C15ULL;
  return hash ^ (hash >> 32);
}

// Mixes a text in, its ASCII letters in upper case, eight bytes to a word; the last word holds
// fewer (maybe none), so that no two texts give the same words.
inline uint64_t mix_text(uint64_t hash, const char* text) {
  uint64_t word = 0;
  int in_word = 0;
  for (const char* c = text; *c != 0; c++) {
    word |= static_cast<uint64_t>(static_cast<unsigned char>(ascii_upper(*c))) << (8 * in_word);
    if (++in_word == 8) {
      hash = mix_word(hash, word);
      word = 0;
      in_word = 0;
    }
  }
  return mix_word(hash, word);
}

// mix_text of a field of a record, a word at a time.
template <size_t capacity>
uint64_t mix_field(uint64_t hash, const char (&field)[capacity]) {
  static_assert(capacity % 8 == 0, "the field is read in whole words");
  for (size_t at = 0;; at += 8) {
    adif_word word = adif_word_at(field + at);
    hash = mix_word(hash, adif_upper_word(word.bytes));
    if (word.length < 8) {
      return hash;
    }
    if (at + 8 == capacity) {
      return mix_word(hash, 0);  // not reached: a field's text ends within it
    }
  }
}

// The hash of a contact's call, date, time (NO_TIME too), band and mode, from the hash of its
// call and mode.
inline uint64_t contact_hash_of_texts(uint64_t texts, int32_t date, int16_t time, int band) {
  uint64_t hash = mix_word(texts, static_cast<uint32_t>(date) |
                                      static_cast<uint64_t>(static_cast<uint16_t>(time)) << 32 |
                                      static_cast<uint64_t>(static_cast<uint8_t>(band)) << 48);
  // The top bits sort the keys into buckets: every bit of the key reaches them.
  hash = (hash ^ (hash >> 33)) * 0xFF51AFD7ED558CCDULL;
  return hash ^ (hash >> 33);
}

// The hash of a contact's call, date, time (NO_TIME too), band and mode.
inline uint64_t contact_hash(const char* call, int32_t date, int16_t time, int band,
                             const char* mode) {
  return contact_hash_of_texts(mix_text(mix_text(0, call), mode), date, time, band);
}

// contact_hash of a record's call and mode.
inline uint64_t contact_hash(const adif_record& record, int32_t date, int16_t time, int band) {
  return contact_hash_of_texts(mix_field(mix_field(0, record.call), record.mode), date, time, band);
}

// The key that tells one contact from another: call, date, time to the minute, band, mode. A
// record without a date or a time is never known to be another's copy by it: none is given.
inline bool contact_key(const char* call, int32_t date, int16_t time, int band, const char* mode,
                        uint64_t& key) {
  if (date <= 0 || time == NO_TIME) {
    return false;
  }
  key = contact_hash(call, date, time, band, mode);
  return true;
}

// The low bits of the key of a record that is no contact with or without municipality: its
// log, where it has no time (the records of one log without a time may be several contacts of
// one call, date, band and mode; those of two logs are one contact held twice), whether it
// has no time, and whether it is in Finland. The hash is above them.
constexpr uint64_t OTHER_FILE_BITS = 0xF;
constexpr uint64_t OTHER_TIMELESS = 0x10;
constexpr uint64_t OTHER_IN_FINLAND = 0x20;
constexpr uint64_t OTHER_LOW_BITS = 0x3F;
static_assert(MAX_LOG_FILES <= OTHER_FILE_BITS + 1);

// Entries of this many bytes or more, up to COPIED_MOST, are moved into their buckets through a
// copy of them, not in place: in place each entry's move waits for the one before, which is
// dear once they are spread over more memory than the nearer caches hold; a copy's moves are
// each their own. Beyond COPIED_MOST the copy would cost more memory than it saves time.
constexpr size_t IN_PLACE_MOST = size_t{512} * 1024;
constexpr size_t COPIED_MOST = size_t{4} << 20;

// Moves each entry into its bucket (bucket_of gives one below buckets): the entries of bucket b
// from starts[b] to starts[b + 1] afterwards, each bucket's in no order. Returns the starts,
// the last one's end after them.
template <typename entry, typename bucket_function>
std::vector<uint32_t> move_into_buckets(std::span<entry> entries, size_t buckets,
                                        bucket_function bucket_of) {
  std::vector<uint32_t> starts(buckets + 1);
  for (const entry& e : entries) {
    starts[bucket_of(e) + 1]++;
  }
  for (size_t i = 1; i < starts.size(); i++) {
    starts[i] += starts[i - 1];
  }
  std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
  if (entries.size_bytes() >= IN_PLACE_MOST && entries.size_bytes() <= COPIED_MOST) {
    std::vector<entry> moved(entries.begin(), entries.end());
    for (const entry& e : moved) {
      entries[next[bucket_of(e)]++] = e;
    }
    return starts;
  }
  // Each entry swapped into the bucket it belongs to, until the one taken out is of the bucket
  // being filled.
  for (size_t bucket = 0; bucket < next.size(); bucket++) {
    while (next[bucket] < starts[bucket + 1]) {
      entry moved = entries[next[bucket]];
      for (size_t home = bucket_of(moved); home != bucket; home = bucket_of(moved)) {
        std::swap(moved, entries[next[home]++]);
      }
      entries[next[bucket]++] = moved;
    }
  }
  return starts;
}

// Puts entries in the order of before, which orders by a 64-bit hash first: by the hash's top
// bits into buckets of about four entries (move_into_buckets), then each bucket by before. The
// hashes are spread evenly, so that this takes two passes where a sort takes twenty.
template <typename entry, typename hash_of, typename less>
void sort_by_hash(std::span<entry> entries, hash_of hash, less before) {
  int bits = 1;
  while (bits < 20 && (size_t{1} << (bits + 2)) < entries.size()) {
    bits++;
  }
  int shift = 64 - bits;
  auto bucket_of = [&](const entry& e) { return static_cast<size_t>(hash(e) >> shift); };
  std::vector<uint32_t> starts = move_into_buckets<entry>(entries, size_t{1} << bits, bucket_of);
  for (size_t bucket = 0; bucket + 1 < starts.size(); bucket++) {
    for (size_t i = starts[bucket] + 1; i < starts[bucket + 1]; i++) {
      entry moved = entries[i];
      size_t j = i;
      for (; j > starts[bucket] && before(moved, entries[j - 1]); j--) {
        entries[j] = entries[j - 1];
      }
      entries[j] = moved;
    }
  }
}

// Whether two entries (of the contacts with or without municipality) are one contact.
template <typename entry, typename other>
bool same_contact(const log_book& book, const entry& a, const other& b) {
  return a.date > 0 && a.time != NO_TIME && a.date == b.date && a.time == b.time &&
         a.band == b.band && a.mode == b.mode &&
         strcmp(text_of(book, a.call), text_of(book, b.call)) == 0;
}

// An entry of the contacts in the order of their keys' hashes: the texts of the calls are
// read once each, not again at every comparison of a sort.
struct keyed_entry {
  uint64_t key;
  int32_t index;
};

inline bool keyed_before(const keyed_entry& a, const keyed_entry& b) {
  return a.key != b.key ? a.key < b.key : a.index < b.index;
}

// Puts the other records' keys from `from` on in order, as a run of their own.
void end_other_run(log_book& book, size_t from);

// The other records held twice, how many of those are in Finland, and how many have no time.
struct other_copies {
  int all;
  int in_finland;
  int timeless;
};

// The top bits of the other records' keys that make buckets of a few keys of all runs each.
int other_bucket_bits(const log_book& book);

// Finds the other records held twice among those whose keys' top bits are from first to
// before last. The keys are in runs, each in order, and are spread evenly: taken bucket by
// bucket of their top bits, a bucket's keys of all runs are few, and each run is read
// straight through.
other_copies find_other_copies(const log_book& book, int bits, uint64_t first, uint64_t last);
