#include "console/system_storage.h"

#include "console/output/output_files.h"
#include "console/storage/files.h"

FILE* system_storage::open_data_file(const char* name) {
  screen_.flush_screen();
  return open_data_file_by_dos_name(name);
}

bool system_storage::output_exists(const char* name) {
  return output_file_exists(name);
}

FILE* system_storage::open_output(const char* name, const char* title) {
  screen_.flush_screen();
  return reports_.open(name, title);
}

// The report goes to its place whole, when it is closed.
int system_storage::close_output(FILE* stream) {
  return reports_.close(stream, &screen_);
}
