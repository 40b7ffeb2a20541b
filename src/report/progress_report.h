// The progress of the station's logs toward every certificate (menu entry W).
#pragma once

#include <cstdio>

#include "data/certificates.h"
#include "log/log_book.h"
#include "log/progress.h"

// Writes the report: what the logs hold and what could not be counted, then each certificate
// in file order with its table and, for a municipality certificate, the municipalities still
// to be confirmed. Each certificate ends in a form feed.
void print_progress_report(FILE* out, const log_book& book, const municipality_register& registry,
                           const certificate_set& set, progress_tables& tables);
