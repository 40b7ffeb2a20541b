#include "data/successors.h"

#include "data/register.h"

int16_t district_counts[DISTRICT_TOTAL + 1];

namespace {

const int MAX_RESOLUTION_PASSES = 100;

// The former slot holding number k, searched from the neighbour of slot s in the direction
// where k must lie if the former entries ascend in the file; -1 when it is not there.
int find_former_near(int s, int k) {
  int first = first_former_slot();
  int t = s;
  if (k < municipalities[s].number) {
    do {
      t++;
    } while (t <= MAX_MUNICIPALITIES - 1 && municipalities[t].number > k);
  } else {
    do {
      t--;
    } while (t >= first && municipalities[t].number < k);
  }
  if (t >= first && t <= MAX_MUNICIPALITIES - 1 && municipalities[t].number == k) {
    return t;
  }
  return -1;
}

}  // namespace

int find_current(int number) {
  int low = 0;
  int high = current_count - 1;
  while (low <= high) {
    int middle = low + (high - low) / 2;
    int here = municipalities[middle].number;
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

void resolve_successors() {
  for (int pass = 0; pass < MAX_RESOLUTION_PASSES; pass++) {
    bool followed = false;
    for (int s = MAX_MUNICIPALITIES - 1; s >= first_former_slot(); s--) {
      int k = municipalities[s].successor;
      if (k == -1 || find_current(k) >= 0) {
        continue;
      }
      int t = find_former_near(s, k);
      if (t >= 0) {
        municipalities[s].successor = municipalities[t].successor;
        followed = true;
      } else {
        municipalities[s].successor = 0;
      }
    }
    if (!followed) {
      break;
    }
  }
}

void count_districts() {
  for (int16_t& count : district_counts) {
    count = 0;
  }
  if (current_count == 0) {
    return;
  }
  int district = 0;
  int count = 0;
  int total = 0;
  for (int slot = 0; slot < current_count; slot++) {
    int here = municipalities[slot].number / 100;
    if (here == district) {
      count++;
    } else {
      district_counts[district] = static_cast<int16_t>(count);
      total += count;
      count = 1;
      district = here;
    }
  }
  district_counts[district] = static_cast<int16_t>(count);
  total += count;
  district_counts[DISTRICT_TOTAL] = static_cast<int16_t>(total);
}
