#include "log/progress.h"

#include <cstring>

#include "log/bands.h"
#include "text/ascii.h"

namespace {

struct group_tally {
  uint8_t status[MAX_MUNICIPALITIES];
  int32_t first_confirmed[MAX_MUNICIPALITIES];
  int contacts;
  int worked;
  int confirmed;
};

struct tallies {
  group_tally groups[OWN_GROUPS];
};

// The group shown: the most confirmed municipalities, then the most worked, then the lowest
// district; the contacts of an unknown own district only when no district does better.
int best_group(const tallies& all) {
  int best = -1;
  for (int group = 0; group < OWN_GROUPS; group++) {
    const group_tally& here = all.groups[group];
    if (here.contacts == 0) {
      continue;
    }
    if (best < 0 || here.confirmed > all.groups[best].confirmed ||
        (here.confirmed == all.groups[best].confirmed && here.worked > all.groups[best].worked)) {
      best = group;
    }
  }
  return best;
}

bool class_reached(const certificate& record, const certificate_progress& progress, int column) {
  if (record.kind == KIND_MUNICIPALITY) {
    for (int row = 0; row < MINIMUM_ROWS; row++) {
      if (progress.confirmed[row] < record.minimums[row][column]) {
        return false;
      }
    }
    return true;
  }
  int own = progress.own_group;
  return own != OWN_DISTRICT_UNKNOWN &&
         progress.confirmed[DISTRICT_TOTAL] >= record.minimums[own][column];
}

}  // namespace

bool contact_counts(const log_contact& contact, const certificate& record) {
  int32_t since = record.since_year * 10000 + record.since_month * 100 + record.since_day;
  if (record.since_year != 0 && contact.date < since) {
    return false;
  }
  if (ascii_upper(record.mode) == MODE_CW && (contact.flags & CONTACT_CW) == 0) {
    return false;
  }
  if (record.band == BAND_144_MHZ_UP && (contact.band == BAND_UNKNOWN || contact.band < BAND_2M)) {
    return false;
  }
  if (record.band == BAND_432_MHZ_UP &&
      (contact.band == BAND_UNKNOWN || contact.band < BAND_70CM)) {
    return false;
  }
  if (record.kind == KIND_AURORA) {
    return (contact.flags & CONTACT_AURORA) != 0;
  }
  return (contact.flags & CONTACT_RELAYED) == 0;
}

void count_certificate(const log_book& book, const municipality_register& registry,
                       const certificate& record, certificate_progress& progress) {
  static tallies all;  // 24 kB: kept off the stack
  memset(&all, 0, sizeof all);
  for (group_tally& group : all.groups) {
    for (int32_t& first : group.first_confirmed) {
      first = -1;
    }
  }
  for (int i = 0; i < book.contact_count; i++) {
    const log_contact& contact = book.contacts[i];
    int own = own_group_of(book, contact);
    if (own == OWN_DISTRICT_ABROAD || !contact_counts(contact, record)) {
      continue;
    }
    group_tally& group = all.groups[own];
    group.contacts++;
    uint8_t& status = group.status[contact.slot];
    if (status == NOT_WORKED) {
      group.worked++;
    }
    if ((contact.flags & CONTACT_CONFIRMED) == 0) {
      if (status == NOT_WORKED) {
        status = WORKED;
      }
      continue;
    }
    if (status != CONFIRMED) {
      group.confirmed++;
      status = CONFIRMED;
    }
    int32_t& first = group.first_confirmed[contact.slot];
    if (first < 0 || contact.date < book.contacts[first].date) {
      first = i;
    }
  }

  progress = certificate_progress{};
  int best = best_group(all);
  progress.own_group = best < 0 ? OWN_DISTRICT_UNKNOWN : best;
  const group_tally& shown = all.groups[progress.own_group];
  for (int group = 0; group < OWN_GROUPS; group++) {
    if (group != progress.own_group) {
      progress.other_groups_contacts += all.groups[group].contacts;
    }
  }
  for (int slot = 0; slot < MAX_MUNICIPALITIES; slot++) {
    progress.status[slot] = shown.status[slot];
    progress.first_confirmed[slot] = shown.first_confirmed[slot];
    if (slot >= registry.current_count || shown.status[slot] == NOT_WORKED) {
      continue;
    }
    int district = district_of(registry.municipalities[slot]);
    progress.worked[district]++;
    progress.worked[DISTRICT_TOTAL]++;
    if (shown.status[slot] == CONFIRMED) {
      progress.confirmed[district]++;
      progress.confirmed[DISTRICT_TOTAL]++;
    }
  }

  progress.reached = -1;
  for (int column = 0; column < record.class_count && column < MAX_CLASSES; column++) {
    if (class_reached(record, progress, column)) {
      progress.reached = column;
    }
    for (int row = 0; row < MINIMUM_ROWS; row++) {
      int have = record.kind == KIND_MUNICIPALITY ? progress.confirmed[row]
                                                  : progress.confirmed[DISTRICT_TOTAL];
      int lacking = record.minimums[row][column] - have;
      progress.missing[row][column] = lacking > 0 ? lacking : 0;
    }
  }
}
