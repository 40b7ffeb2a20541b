#include "console/files.h"

// Built without a print service: there is never a printer to open.
printer_job* open_printer(const char*) {
  return nullptr;
}

bool print_report(printer_job*, const char*, size_t) {
  return false;
}

void cancel_print(printer_job*) {}
