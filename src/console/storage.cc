/*
 * Hands file and report requests to the console helpers and turns their results into storage's own
 * types. Names of data files are first resolved to the spelling found on disk, while log paths are
 * passed on as given. The memory report keeps one collector in memory_report_, made at the first
 * opening and used again by later ones.
 */
#include "console/storage.h"

#include "console/devices.h"
#include "console/file_identity.h"
#include "console/files.h"
#include "console/replace_file.h"
#include "console/terminal.h"

FILE* storage::open_log_file(const char* path) {
  return open_input_file(path);
}

open_problem storage::log_file_problem(const char* path) {
  return input_file_problem(path);
}

bool storage::identify(FILE* stream, file_identity& identity) {
  return identify_open_file(stream, identity);
}

bool storage::stamp_of(FILE* stream, file_stamp& stamp) {
  return stamp_open_file(stream, stamp);
}

file_stamp storage::stamp_of_data_file(const char* name) {
  char path[LINE_INPUT_MAX + 1];
  find_dos_spelling(name, path, sizeof path);
  return stamp_of_path(path);
}

long long storage::read_log_at(FILE* stream, long long offset, unsigned char* into, size_t size) {
  return read_input_file_at(stream, offset, into, size);
}

namespace {

// Notepad and the editors of Windows want CR LF; those of POSIX systems LF.
#if defined(_WIN32)
const char TEXT_LINE_END[] = "\r\n";
#else
const char TEXT_LINE_END[] = "\n";
#endif

save_result save_result_of(replace_result result) {
  switch (result) {
    case replace_result::replaced:
      return save_result::saved;
    case replace_result::not_regular:
      return save_result::not_a_regular_file;
    case replace_result::failed:
      break;
  }
  return save_result::failed;
}

}  // namespace

// With the spelling resolved first, saving notes.txt where only NOTES.TXT exists replaces that
// file on a case-sensitive system instead of making a second one beside it.
save_result storage::save_file(const char* name, const char* bytes, size_t length) {
  char path[LINE_INPUT_MAX + 1];
  find_dos_spelling(name, path, sizeof path);
  // A file the user keeps is never written through a link, nor into a device.
  return save_result_of(replace_file(path, bytes, length, link_rule::refuse));
}

save_result storage::check_save(const char* name) {
  char path[LINE_INPUT_MAX + 1];
  find_dos_spelling(name, path, sizeof path);
  // Declared before replacement and so destroyed after it: begin keeps a pointer to these steps.
  file_steps steps;
  file_replacement replacement;
  save_result result = save_result_of(replacement.begin(path, link_rule::refuse, steps));
  // A begin that succeeded has made a temporary file, which goes here; the named file stays as it
  // was.
  replacement.abandon();
  return result;
}

FILE* storage::open_memory_report() {
  if (memory_report_ == nullptr) {
    memory_report_.reset(make_report_collector());
  }
  return start_collecting(*memory_report_);
}

// Without an earlier open_memory_report there is no collector, and the caller gets null with a
// length of 0.
const char* storage::close_memory_report(FILE*, size_t* length) {
  *length = 0;
  return memory_report_ == nullptr ? nullptr : finish_collecting(*memory_report_, length);
}

const char* storage::text_line_end() const {
  return TEXT_LINE_END;
}

void storage::collector_end::operator()(report_collector* collector) const {
  end_report_collector(collector);
}

bool storage::is_device(const char* name) const {
  return find_device(name) != nullptr;
}

bool storage::is_screen(const char* name) const {
  const device* named = find_device(name);
  return named != nullptr && named->kind == device_kind::console;
}
