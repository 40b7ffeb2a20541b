// The system's storage: the files of the current directory and the logs (the storage room),
// and the reports to their places (the output room).
#include "console/system_storage.h"

#include "console/limits.h"
#include "console/output/output_files.h"
#include "console/storage/file_identity.h"
#include "console/storage/files.h"
#include "console/storage/replace_file.h"

// Carries out each storage request by handing it to the platform's file functions or to the report
// output, keeping little state of its own. Opening a data file or an output first flushes the
// screen, so text already printed is visible while the disk or device works. Calls that stamp,
// save, append to or check a kept file first look up its spelling in the directory, so they agree
// on which file a name means. Report streams come in pairs of open and close, through reports_ for
// real outputs and memory_ for one collected in memory.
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
  // The screen is passed only here, not at the open, because a report for con is shown when it is
  // complete.
  return reports_.close(stream, &screen_);
}

FILE* system_storage::open_log_file(const char* path) {
  return open_input_file(path);
}

open_problem system_storage::log_file_problem(const char* path) {
  return input_file_problem(path);
}

bool system_storage::identify(FILE* stream, file_identity& identity) {
  return identify_open_file(stream, identity);
}

bool system_storage::stamp_of(FILE* stream, file_stamp& stamp) {
  return stamp_open_file(stream, stamp);
}

file_stamp system_storage::stamp_of_data_file(const char* name) {
  char path[LINE_INPUT_MAX + 1];
  find_dos_spelling(name, path, sizeof path);
  return stamp_of_path(path);
}

long long system_storage::read_log_at(FILE* stream, long long offset, unsigned char* into,
                                      size_t size) {
  return read_input_file_at(stream, offset, into, size);
}

namespace {

save_result save_result_of(replace_result result) {
  switch (result) {
    case replace_result::replaced:
      return save_result::saved;
    case replace_result::not_regular:
      return save_result::not_a_regular_file;
    // Leaves the switch for the shared return, so a value outside the enumeration also counts as
    // failed, never as saved.
    case replace_result::failed:
      break;
  }
  return save_result::failed;
}

}  // namespace

save_result system_storage::save_file(const char* name, const char* bytes, size_t length) {
  char path[LINE_INPUT_MAX + 1];
  find_dos_spelling(name, path, sizeof path);
  // A file the user keeps is never written through a link, nor into a device.
  return save_result_of(replace_file(path, bytes, length, link_rule::refuse));
}

save_result system_storage::append_file(const char* name, const char* bytes, size_t length) {
  char path[LINE_INPUT_MAX + 1];
  find_dos_spelling(name, path, sizeof path);
  // This result is already a save_result, so it needs no conversion through save_result_of.
  return append_to_file(path, bytes, length);
}

save_result system_storage::check_save(const char* name) {
  char path[LINE_INPUT_MAX + 1];
  find_dos_spelling(name, path, sizeof path);
  // Declared before replacement, so it is destroyed after it.
  file_steps steps;
  file_replacement replacement;
  save_result result = save_result_of(replacement.begin(path, link_rule::refuse, steps));
  // Runs whatever begin gave; the result is taken first, so undoing the trial cannot change the
  // answer.
  replacement.abandon();
  return result;
}

FILE* system_storage::open_memory_report() {
  // One collector serves every memory report: later opens reuse it.
  if (memory_ == nullptr) {
    memory_.reset(make_report_collector());
  }
  return start_collecting(*memory_);
}

const char* system_storage::close_memory_report(FILE*, size_t* length) {
  *length = 0;
  // The collector stays in memory_ after the close, as the caller still reads its bytes. With no
  // report ever opened, the answer is null and the length 0.
  return memory_ == nullptr ? nullptr : finish_collecting(*memory_, length);
}

const char* system_storage::text_line_end() const {
  return text_file_line_end();
}
