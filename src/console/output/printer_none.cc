#include "console/output/printer.h"

// Built without a print service: there is never a printer to open.
struct system_printer {};

system_printer* make_system_printer() {
  return new system_printer;
}

void end_system_printer(system_printer* printer) {
  delete printer;
}

printer_job* open_printer(system_printer&, const char*) {
  return nullptr;
}

bool print_report(printer_job*, const char*, size_t) {
  return false;
}

void cancel_print(printer_job*) {}
