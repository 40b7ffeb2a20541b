// Everything the program reads at start and carries through the menu: one of each, owned by
// the program's run.
#pragma once

#include "console/storage/storage.h"
#include "data/certificates.h"
#include "data/own_station.h"
#include "data/register.h"
#include "dialogue/start_notes.h"
#include "log/log_book.h"
#include "log/marks.h"
#include "log/progress.h"
#include "report/paged_output.h"

struct program_data {
  municipality_register registry;
  certificate_set requirements;
  report_page_state page;
  // Whether the program was started with at least one log that could be read: without one,
  // book is empty and the menu is the one the program has always had.
  bool logs_read;
  log_book book;
  // The working tables of a certificate's counting, for the reports on the logs.
  progress_tables progress;
  // The own station's data from OMAT.TXT, read when the program was started with logs.
  own_station own;
  // What OMAT.TXT was when own was read (or written): a save checks that it still is.
  file_stamp own_stamp;
  // The municipalities the user gave to contacts without one (MERKITYT.ADI).
  mark_set marks;
  // MERKITYT.ADI as it was read or last written, so that no save writes over another
  // program's change of it.
  file_stamp marks_stamp;
  // What the start-up found that the menu goes on saying.
  start_notes start;
};
