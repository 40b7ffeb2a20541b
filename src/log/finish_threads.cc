// The finishing of the book spread over threads: the other records' copies found bucket by
// bucket, then the calls split into ranges of about as many contacts that the threads finish
// in turn, and the contacts without municipality put back in their order.
#include <algorithm>
#include <atomic>
#include <iterator>
#include <new>

#include "log/book_internal.h"
#include "log/call_range.h"
#include "log/contact_keys.h"
#include "log/threads.h"

namespace {

// The calls split into ranges by their first eight bytes, the calls of each range after those
// of the ranges before it: all contacts of a call are in one range, and what makes one contact
// a copy, a match or a confirmation of another is in it.
struct call_ranges {
  std::vector<uint64_t> splitters;  // the first call start of each range after the first

  int count() const { return static_cast<int>(splitters.size()) + 1; }
  uint8_t range_of(const char* call) const {
    uint64_t start = call_start(call);
    uint8_t range = 0;
    for (uint64_t splitter : splitters) {
      range += start >= splitter ? 1 : 0;
    }
    return range;
  }
};

constexpr int MOST_FINISH_THREADS = 8;
constexpr int MOST_CALL_RANGES = 2 * MOST_FINISH_THREADS;

// Splits the calls of the book's contacts into ranges of about as many contacts, by a sample.
call_ranges split_calls(const log_book& book, int ranges) {
  constexpr size_t SAMPLES_A_RANGE = 32;
  size_t contacts = book.contacts.size();
  size_t all = contacts + book.unplaced.size();
  size_t samples = SAMPLES_A_RANGE * static_cast<size_t>(ranges);
  call_ranges split;
  if (ranges <= 1 || all < samples) {
    return split;
  }
  std::vector<uint64_t> sample;
  for (size_t i = 0; i < samples; i++) {
    size_t at = i * all / samples;
    uint32_t call = at < contacts ? book.contacts[at].call : book.unplaced[at - contacts].call;
    sample.push_back(call_start(text_of(book, call)));
  }
  std::sort(sample.begin(), sample.end());
  for (int k = 1; k < ranges; k++) {
    split.splitters.push_back(sample[SAMPLES_A_RANGE * static_cast<size_t>(k)]);
  }
  return split;
}

// A share of count of size things: the k-th's first and end.
std::pair<size_t, size_t> share_of(size_t size, int k, int count) {
  auto part = [&](int i) { return size * static_cast<size_t>(i) / static_cast<size_t>(count); };
  return {part(k), part(k + 1)};
}

}  // namespace

int finish_threads_worth(const log_book& book, int processors) {
  constexpr size_t LEAST_FOR_A_THREAD = 8192;
  size_t work = book.other_keys.size() + book.contacts.size() + book.unplaced.size();
  return static_cast<int>(std::clamp<size_t>(work / LEAST_FOR_A_THREAD, 1,
                                             static_cast<size_t>(std::max(processors, 1))));
}

namespace {

void finish_book(log_book& book, int threads) {
  // First the other records' copies, each thread in buckets of its own; then each thread
  // finishes ranges of the calls: their contacts' copies, the contacts without municipality
  // in order, matched and confirmed. The contacts are found in their ranges side by side first.
  int crew_wanted = std::clamp(threads, 1, MOST_FINISH_THREADS);
  // Twice as many ranges as threads, taken in turn: a range of the calls may hold more of
  // the contacts than the sample told, and a thread may get less of a CPU.
  call_ranges split = split_calls(book, crew_wanted > 1 ? 2 * crew_wanted : 1);
  int ranges = split.count();
  std::atomic<int> next_range{0};
  int bits = other_bucket_bits(book);
  uint64_t other_buckets = uint64_t{1} << bits;
  other_copies found[MOST_FINISH_THREADS] = {};
  finish_counts counts[MOST_CALL_RANGES] = {};
  range_places where{std::vector<uint8_t>(book.contacts.size()),
                     std::vector<uint8_t>(book.unplaced.size())};
  std::vector<unplaced_contact> gathered[MOST_CALL_RANGES];
  size_t gathered_count[MOST_CALL_RANGES] = {};
  // An exception must not leave a thread, nor keep the others waiting at a step: memory that
  // runs out is told after the steps.
  std::atomic<bool> out_of_memory{false};
  work_together(crew_wanted, [&](int k, int crew, step_barrier& all_done) {
    try {
      found[k] =
          find_other_copies(book, bits, other_buckets * k / crew, other_buckets * (k + 1) / crew);
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    }
    // With one range, every contact is in the first, as the places were made.
    auto [first_contact, contacts_end] = share_of(book.contacts.size(), k, crew);
    for (size_t i = first_contact; i < contacts_end && ranges > 1; i++) {
      where.contact_range[i] = split.range_of(text_of(book, book.contacts[i].call));
    }
    auto [first_unplaced, unplaced_end] = share_of(book.unplaced.size(), k, crew);
    for (size_t i = first_unplaced; i < unplaced_end && ranges > 1; i++) {
      where.unplaced_range[i] = split.range_of(text_of(book, book.unplaced[i].call));
    }
    all_done.wait_for(crew);
    if (k == 0) {
      // Their memory is free for the rest.
      book.other_keys = std::vector<uint64_t>();
      book.other_runs = std::vector<uint32_t>();
    }
    try {
      for (int range = next_range++; range < ranges && !out_of_memory; range = next_range++) {
        counts[range] =
            finish_call_range(book, where, static_cast<uint8_t>(range), gathered[range]);
        gathered_count[range] = gathered[range].size();
      }
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    }
    // The contacts without municipality back in their table, in order, once all are gathered.
    all_done.wait_for(crew);
    if (out_of_memory) {
      return;
    }
    size_t first = 0;
    for (int range = 0; range < ranges; range++) {
      if (range % crew == k) {
        std::copy(gathered[range].begin(), gathered[range].end(),
                  book.unplaced.begin() + static_cast<std::ptrdiff_t>(first));
        gathered[range] = std::vector<unplaced_contact>();
      }
      first += gathered_count[range];
    }
  });
  if (out_of_memory) {
    throw std::bad_alloc();
  }
  for (const other_copies& copies : found) {
    book.duplicates += copies.all;
    book.timeless_duplicates += copies.timeless;
    book.records -= copies.all;
    book.in_finland -= copies.in_finland;
  }
  for (const finish_counts& range : counts) {
    book.duplicates += range.duplicates;
    book.timeless_duplicates += range.timeless_duplicates;
    book.confirmations_from_logs += range.confirmations;
    book.records -= range.dropped;
    book.in_finland -= range.dropped;
    book.identified -= range.dropped_identified;
  }
}

}  // namespace

bool finish_log_book(log_book& book, int threads) {
  try {
    finish_book(book, threads);
    return true;
  } catch (const std::bad_alloc&) {
    // Half finished, the book tells nothing true: its logs are let go, and their memory.
    int32_t latest = book.latest_date;
    int station_slot = book.station_slot;
    int station_group = book.station_group;
    growing_tables().swap_with(book);
    clear_log_book(book, 0);
    book.latest_date = latest;
    book.station_slot = station_slot;
    book.station_group = station_group;
    return false;
  }
}
