#include "console/files.h"

// Built without a print service: there is never a printer to open.
FILE* open_printer(const char*) {
  return nullptr;
}
