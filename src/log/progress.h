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

struct certificate_progress {
  // The own district whose contacts are counted (or OWN_DISTRICT_UNKNOWN): all contacts of
  // a certificate must be made from one district.
  int own_group;
  // Contacts that meet the rules, made from the other own districts.
  int other_groups_contacts;
  // Distinct current municipalities by their district, and in all (DISTRICT_TOTAL).
  int worked[MINIMUM_ROWS];
  int confirmed[MINIMUM_ROWS];
  uint8_t status[MAX_MUNICIPALITIES];  // by current slot
  // By current slot: the earliest confirmed contact that meets the rules, or -1.
  int32_t first_confirmed[MAX_MUNICIPALITIES];
  // The highest class reached, as the minimums' column (0 for III or the only class), or -1.
  int reached;
  // What the confirmed municipalities still lack of each class's minimum, by row.
  int missing[MINIMUM_ROWS][MAX_CLASSES];
};

// Whether a contact meets a certificate's rules of date, mode, band and propagation. The
// operating class is the applicant's licence, which no log tells.
bool contact_counts(const log_contact& contact, const certificate& record);

void count_certificate(const log_book& book, const municipality_register& registry,
                       const certificate& record, certificate_progress& progress);
