#include "log/progress.h"

#include <cstring>
#include <vector>

#include "log/bands.h"
#include "text/ascii.h"

namespace {

// All contacts of a certificate must be made from one district: from a district that is not
// known, that cannot be told, and no class is reached.
bool class_reached(const certificate& record, const certificate_progress& progress, int column) {
  if (progress.own_group == OWN_DISTRICT_UNKNOWN) {
    return false;
  }
  if (record.kind == KIND_MUNICIPALITY) {
    for (int row = 0; row < MINIMUM_ROWS; row++) {
      if (progress.confirmed[row] < record.minimums[row][column]) {
        return false;
      }
    }
    return true;
  }
  return progress.confirmed[DISTRICT_TOTAL] >= record.minimums[progress.own_group][column];
}

// What the contacts of one district give one municipality: from elsewhere, and from the
// municipality itself.
struct municipality_tally {
  uint8_t status;
  uint8_t own_status;
  int32_t first_confirmed;
  int32_t first_own_confirmed;
  int32_t first_own_worked;
};

void keep_earlier(const log_book& book, int32_t& kept, int candidate) {
  if (kept < 0 || earlier_contact(book.contacts[candidate], book.contacts[kept])) {
    kept = candidate;
  }
}

// The one municipality that an aurora certificate may count through contacts made from
// itself alone: the one that gives the most, a confirmation before a municipality only
// worked, one not worked from elsewhere before one that is; then the earliest contact.
int own_municipality_counted(const log_book& book, const municipality_tally* tally, int count) {
  int best = -1;
  int best_gain = 0;
  int32_t best_contact = -1;
  for (int slot = 0; slot < count; slot++) {
    const municipality_tally& here = tally[slot];
    bool confirmed = here.own_status == CONFIRMED && here.status != CONFIRMED;
    bool worked = here.own_status != NOT_WORKED && here.status == NOT_WORKED;
    if (!confirmed && !worked) {
      continue;
    }
    int gain = (confirmed ? 2 : 0) + (worked ? 1 : 0);
    int32_t contact = confirmed ? here.first_own_confirmed : here.first_own_worked;
    if (best < 0 || gain > best_gain ||
        (gain == best_gain &&
         earlier_contact(book.contacts[contact], book.contacts[best_contact]))) {
      best = slot;
      best_gain = gain;
      best_contact = contact;
    }
  }
  return best;
}

// Adds the contacts that meet the certificate's rules to the tallies of their own districts.
void tally_contacts(const log_book& book, const certificate& record, progress_tables& tables,
                    municipality_tally* tallies) {
  bool aurora = record.kind == KIND_AURORA;
  for (size_t i = 0; i < book.contacts.size(); i++) {
    const log_contact& contact = book.contacts[i];
    if ((contact.flags & CONTACT_DUPLICATE) != 0 || !contact_counts(contact, record)) {
      continue;
    }
    int group = own_group_of(book, contact);
    if (group == OWN_DISTRICT_ABROAD) {
      continue;
    }
    tables.groups[group].contacts++;
    municipality_tally& here = tallies[group * MAX_MUNICIPALITIES + contact.slot];
    bool from_itself = aurora && own_slot_of(book, contact) == contact.slot;
    uint8_t& status = from_itself ? here.own_status : here.status;
    int index = static_cast<int>(i);
    if (from_itself) {
      keep_earlier(book, here.first_own_worked, index);
    }
    if ((contact.flags & CONTACT_CONFIRMED) == 0) {
      if (status == NOT_WORKED) {
        status = WORKED;
      }
      continue;
    }
    status = CONFIRMED;
    keep_earlier(book, from_itself ? here.first_own_confirmed : here.first_confirmed, index);
  }
}

// The counting of one own district from its tallies.
void count_group(const log_book& book, const municipality_register& registry,
                 const certificate& record, certificate_progress& progress,
                 municipality_tally* tally) {
  bool aurora = record.kind == KIND_AURORA;
  progress.own_municipality_slot = -1;
  int own = aurora ? own_municipality_counted(book, tally, registry.current_count) : -1;
  if (own >= 0) {
    municipality_tally& here = tally[own];
    if (here.own_status == CONFIRMED) {
      here.status = CONFIRMED;
      here.first_confirmed = here.first_own_confirmed;
      progress.own_municipality_slot = own;
    } else {
      here.status = WORKED;
    }
  }
  for (int slot = 0; slot < MAX_MUNICIPALITIES; slot++) {
    progress.status[slot] = tally[slot].status;
    progress.first_confirmed[slot] = tally[slot].first_confirmed;
    if (slot >= registry.current_count || tally[slot].status == NOT_WORKED) {
      continue;
    }
    int district = district_of(registry.municipalities[slot]);
    progress.worked[district]++;
    progress.worked[DISTRICT_TOTAL]++;
    if (tally[slot].status == CONFIRMED) {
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

bool better(const certificate_progress& a, const certificate_progress& b) {
  if (a.reached != b.reached) {
    return a.reached > b.reached;
  }
  if (a.confirmed[DISTRICT_TOTAL] != b.confirmed[DISTRICT_TOTAL]) {
    return a.confirmed[DISTRICT_TOTAL] > b.confirmed[DISTRICT_TOTAL];
  }
  return a.worked[DISTRICT_TOTAL] > b.worked[DISTRICT_TOTAL];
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

bool earlier_contact(const log_contact& a, const log_contact& b) {
  if (a.date != b.date) {
    return a.date != 0 && (b.date == 0 || a.date < b.date);
  }
  // The same day: by the time where both give one, a timed contact before one without.
  return a.time != NO_TIME && (b.time == NO_TIME || a.time < b.time);
}

void count_certificate(const log_book& book, const municipality_register& registry,
                       const certificate& record, progress_tables& tables) {
  // The working tallies of every own district, 110 kB.
  municipality_tally untouched{};
  untouched.first_confirmed = -1;
  untouched.first_own_confirmed = -1;
  untouched.first_own_worked = -1;
  std::vector<municipality_tally> tallies(size_t{OWN_GROUPS} * MAX_MUNICIPALITIES, untouched);
  for (int group = 0; group < OWN_GROUPS; group++) {
    tables.groups[group] = certificate_progress{};
    tables.groups[group].own_group = group;
  }
  tally_contacts(book, record, tables, tallies.data());
  tables.shown = -1;
  for (int group = 0; group < OWN_GROUPS; group++) {
    certificate_progress& progress = tables.groups[group];
    count_group(book, registry, record, progress,
                tallies.data() + static_cast<ptrdiff_t>(group) * MAX_MUNICIPALITIES);
    // The contacts of an unknown own district only when no district does better.
    if (progress.contacts > 0 &&
        (tables.shown < 0 || better(progress, tables.groups[tables.shown]))) {
      tables.shown = group;
    }
  }
  if (tables.shown < 0) {
    tables.shown = book.station_group;
  }
}
