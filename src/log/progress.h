// How far the contacts of the logs go toward one certificate.
#pragma once

#include <cstdint>

#include "data/certificates.h"
#include "log/log_book.h"

enum municipality_status : uint8_t {
  NOT_WORKED = 0,
  WORKED = 1,
  CONFIRMED = 2,
};

// The counting of the contacts made from one own district: all contacts of a certificate must
// be made from one district.
struct certificate_progress {
  int own_group;  // 0..9 or OWN_DISTRICT_UNKNOWN
  int contacts;   // contacts that meet the rules, made from this district
  // Distinct current municipalities by their district, and in all (DISTRICT_TOTAL).
  int worked[MINIMUM_ROWS];
  int confirmed[MINIMUM_ROWS];
  uint8_t status[MAX_MUNICIPALITIES];  // by current slot
  // By current slot: the earliest confirmed contact that meets the rules, or -1.
  int32_t first_confirmed[MAX_MUNICIPALITIES];
  // An aurora certificate counts at most one municipality whose contacts were all made from
  // that municipality itself: its slot, where one counts so, or -1.
  int own_municipality_slot;
  // The highest class reached, as the minimums' column (0 for III or the only class), or -1.
  int reached;
  // What the confirmed municipalities still lack of each class's minimum, by row.
  int missing[MINIMUM_ROWS][MAX_CLASSES];
};

// One certificate counted for every own district, and the district shown: the one that
// reaches the highest class, then has the most confirmed municipalities, then the most worked;
// where no contact counts, the station's own district. About 50 kB: owned by the run.
struct progress_tables {
  certificate_progress groups[OWN_GROUPS];
  int shown;
};

// Whether a contact meets a certificate's rules of date, mode, band and propagation. The
// operating class is the applicant's licence, which no log tells.
bool contact_counts(const log_contact& contact, const certificate& record);

// Whether contact a comes before b as the one shown for a municipality: the earlier, a dated
// one before one without a date.
bool earlier_contact(const log_contact& a, const log_contact& b);

void count_certificate(const log_book& book, const municipality_register& registry,
                       const certificate& record, progress_tables& tables);

// The counting of the district shown.
inline const certificate_progress& shown_progress(const progress_tables& tables) {
  return tables.groups[tables.shown];
}
