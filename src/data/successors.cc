#include "data/successors.h"

namespace {

const int MAX_RESOLUTION_PASSES = 100;
const int LAST_SLOT = MAX_MUNICIPALITIES - 1;

// The former slot holding number wanted, searched from the neighbour of slot from in the
// direction where it must lie if the former entries ascend in the file (numbers fall as the
// slot rises); -1 when it is not there. A successor is usually the next step of a chain and
// lies close by, so the walk is short.
int find_former_near(const municipality_register& registry, int from, int wanted) {
  const municipality* entries = registry.municipalities;
  int first = registry.first_former_slot();
  int slot = from;
  if (wanted < entries[from].number) {
    do {
      slot++;
    } while (slot <= LAST_SLOT && entries[slot].number > wanted);
  } else {
    do {
      slot--;
    } while (slot >= first && entries[slot].number < wanted);
  }
  if (slot >= first && slot <= LAST_SLOT && entries[slot].number == wanted) {
    return slot;
  }
  return -1;
}

}  // namespace

int find_current(const municipality_register& registry, int number) {
  int low = 0;
  int high = registry.current_count - 1;
  while (low <= high) {
    int middle = low + (high - low) / 2;
    int here = registry.municipalities[middle].number;
    if (here == number) {
      return middle;
    }
    if (here < number) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return -1;
}

int find_entry(const municipality_register& registry, int number) {
  int slot = find_current(registry, number);
  for (int former = LAST_SLOT; slot < 0 && former >= registry.first_former_slot(); former--) {
    if (registry.municipalities[former].number == number) {
      slot = former;
    }
  }
  return slot;
}

void resolve_successors(municipality_register& registry) {
  municipality* entries = registry.municipalities;
  for (int pass = 0; pass < MAX_RESOLUTION_PASSES; pass++) {
    bool followed = false;
    for (int slot = LAST_SLOT; slot >= registry.first_former_slot(); slot--) {
      int successor = entries[slot].successor;
      if (successor == -1 || find_current(registry, successor) >= 0) {
        continue;
      }
      int next_step = find_former_near(registry, slot, successor);
      if (next_step >= 0) {
        entries[slot].successor = entries[next_step].successor;
        followed = true;
      } else {
        entries[slot].successor = 0;
      }
    }
    if (!followed) {
      break;
    }
  }
}

void count_districts(municipality_register& registry) {
  int16_t* counts = registry.district_counts;
  for (int district = 0; district <= DISTRICT_TOTAL; district++) {
    counts[district] = 0;
  }
  if (registry.current_count == 0) {
    return;
  }
  // A district that occurs in several runs (an unsorted file) keeps the count of its last.
  int district = 0;
  int count = 0;
  int total = 0;
  for (int slot = 0; slot < registry.current_count; slot++) {
    int here = district_of(registry.municipalities[slot]);
    if (here == district) {
      count++;
    } else {
      counts[district] = static_cast<int16_t>(count);
      total += count;
      count = 1;
      district = here;
    }
  }
  counts[district] = static_cast<int16_t>(count);
  total += count;
  counts[DISTRICT_TOTAL] = static_cast<int16_t>(total);
}
