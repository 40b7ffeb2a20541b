// The award application for one certificate (menu entry A): the applicant, the certificate's
// rules, and each confirmed municipality with the contact that counts for it.
#pragma once

#include <cstdio>

#include "data/certificates.h"
#include "log/log_book.h"
#include "log/progress.h"

struct applicant {
  const char* call;
  const char* name;
  const char* address;
  const char* post_office;
  int municipality_slot;  // the own municipality's current slot, or -1
};

void print_application(FILE* out, const log_book& book, const municipality_register& registry,
                       const certificate& record, const applicant& who, progress_tables& tables);
