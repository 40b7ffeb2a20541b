// The runs of the other records' keys: each put in order as it ends, and the copies found
// among them bucket by bucket of their keys' top bits.
#include "log/contact_keys.h"

#include <algorithm>
#include <functional>

// Puts the other records' keys from `from` on in order, as a run of their own.
void end_other_run(log_book& book, size_t from) {
  if (from == book.other_keys.size()) {
    return;
  }
  std::span<uint64_t> run(book.other_keys.data() + from, book.other_keys.size() - from);
  sort_by_hash<uint64_t>(
      run, [](uint64_t key) { return key; }, std::less<uint64_t>());
  book.other_runs.push_back(static_cast<uint32_t>(from));
}

// The top bits of the other records' keys that make buckets of a few keys of all runs each.
int other_bucket_bits(const log_book& book) {
  size_t each = std::max<size_t>(4, book.other_runs.size());
  int bits = 1;
  while (bits < 24 && (size_t{1} << bits) * each < book.other_keys.size()) {
    bits++;
  }
  return bits;
}

// Finds the other records held twice among those whose keys' top bits are from first to
// before last. The keys are in runs, each in order, and are spread evenly: taken bucket by
// bucket of their top bits, a bucket's keys of all runs are few, and each run is read
// straight through.
other_copies find_other_copies(const log_book& book, int bits, uint64_t first, uint64_t last) {
  const std::vector<uint64_t>& keys = book.other_keys;
  const std::vector<uint32_t>& runs = book.other_runs;
  int shift = 64 - bits;
  std::vector<size_t> next(runs.size());
  std::vector<size_t> ends(runs.size());
  for (size_t run = 0; run < runs.size(); run++) {
    ends[run] = run + 1 < runs.size() ? runs[run + 1] : keys.size();
    const uint64_t* begin = keys.data() + runs[run];
    next[run] =
        runs[run] + static_cast<size_t>(
                        std::lower_bound(begin, keys.data() + ends[run], first << shift) - begin);
  }
  other_copies copies{0, 0, 0};
  std::vector<uint64_t> bucket;
  for (uint64_t top = first; top < last; top++) {
    bucket.clear();
    for (size_t run = 0; run < runs.size(); run++) {
      while (next[run] < ends[run] && keys[next[run]] >> shift == top) {
        bucket.push_back(keys[next[run]++]);
      }
    }
    std::sort(bucket.begin(), bucket.end());
    // The keys of one contact, of one log after another where it has no time: the log that
    // holds the most of them holds them all.
    for (size_t i = 0; i < bucket.size();) {
      uint64_t contact = bucket[i] & ~OTHER_FILE_BITS;
      size_t most = 0;
      size_t end = i;
      while (end < bucket.size() && (bucket[end] & ~OTHER_FILE_BITS) == contact) {
        size_t of_log = end;
        while (of_log < bucket.size() && bucket[of_log] == bucket[end]) {
          of_log++;
        }
        most = std::max(most, of_log - end);
        end = of_log;
      }
      bool timeless = (contact & OTHER_TIMELESS) != 0;
      int held_twice = static_cast<int>(timeless ? end - i - most : end - i - 1);
      copies.all += held_twice;
      copies.in_finland += (contact & OTHER_IN_FINLAND) != 0 ? held_twice : 0;
      copies.timeless += timeless ? held_twice : 0;
      i = end;
    }
  }
  return copies;
}
