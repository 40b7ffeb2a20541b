// The bucket sort of the counting's keys against the standard sort, in place and through a
// copy (a table of half a megabyte to four), with keys held many times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "log/contact_keys.h"

namespace {

template <typename entry, typename hash_of, typename less>
void expect_sorted_as_by_std(std::vector<entry> entries, hash_of hash, less before) {
  std::vector<entry> expected = entries;
  std::sort(expected.begin(), expected.end(), before);
  sort_by_hash<entry>(entries, hash, before);
  ASSERT_EQ(entries.size(), expected.size());
  for (size_t i = 0; i < entries.size(); i++) {
    ASSERT_FALSE(before(entries[i], expected[i]) || before(expected[i], entries[i])) << i;
  }
}

TEST(SortByHash, OrdersKeysAsTheStandardSortInPlaceAndThroughACopy) {
  std::mt19937_64 random(20270103);
  for (size_t count :
       {size_t{0}, size_t{1}, size_t{5}, size_t{1000}, size_t{200000}, size_t{800000}}) {
    std::vector<uint64_t> keys(count);
    for (uint64_t& key : keys) {
      key = random();
    }
    // A tenth of the keys again: the copies the counting looks for.
    for (size_t i = 0; i < count / 10; i++) {
      keys[random() % count] = keys[random() % count];
    }
    ASSERT_EQ(count * sizeof(uint64_t) >= IN_PLACE_MOST && count * sizeof(uint64_t) <= COPIED_MOST,
              count == 200000);
    expect_sorted_as_by_std(
        keys, [](uint64_t key) { return key; }, std::less<uint64_t>());
  }
}

TEST(SortByHash, OrdersEntriesOfOneKeyByTheirIndex) {
  std::mt19937_64 random(3);
  for (size_t count : {size_t{1000}, size_t{40000}}) {
    std::vector<keyed_entry> entries(count);
    for (size_t i = 0; i < count; i++) {
      entries[i] = {random() % 16 << 60 | (random() % 4), static_cast<int32_t>(count - i)};
    }
    ASSERT_EQ(count * sizeof(keyed_entry) >= IN_PLACE_MOST, count == 40000);
    expect_sorted_as_by_std(
        entries, [](const keyed_entry& e) { return e.key; }, keyed_before);
  }
}

}  // namespace
