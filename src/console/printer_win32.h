// The printer devices prn and lpt1 on Windows: the default printer, as a GDI document.
#pragma once

#include <cstdio>

struct print_job {
  FILE* stream = nullptr;  // the report, collected until the close
  wchar_t printer[256] = {};
  char title[64] = {};
};

// Opens a stream for a report to the default printer, or null when there is none or it
// cannot be opened.
FILE* start_print_job(print_job& job, const char* title);

// Prints what job's stream collected, each report page on a sheet of its own, and closes the
// stream. 0 when the document went to the printer, EOF otherwise.
int finish_print_job(print_job& job);
