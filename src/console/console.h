// The program's view of its platform: a terminal and a storage. The dialogue only ever talks
// to this pair, so tests can replace either with a double of their own.
#pragma once

#include <cstdio>

#include "console/storage/storage.h"
#include "console/terminal/terminal.h"

// Holds no state besides its two references: each inline method passes its arguments to the
// terminal or the storage and hands the result back unchanged. Nothing is checked, cached or
// translated on the way, so the rules for failures, null results and the ownership of streams are
// those of the object behind the call.
class console {
 public:
  // Both objects are borrowed, not copied or owned, and must outlive the console.
  console(terminal& screen, storage& files) : terminal_(screen), storage_(files) {}

  void select_text_mode() { terminal_.select_text_mode(); }
  void clear_screen() { terminal_.clear_screen(); }
  void write(const char* bytes, size_t length) { terminal_.write(bytes, length); }
  int next_key() { return terminal_.next_key(); }
  bool key_waiting() { return terminal_.key_waiting(); }
  void write_error(const char* text) { terminal_.write_error(text); }
  void start_tone(int hertz) { terminal_.start_tone(hertz); }
  void stop_tone() { terminal_.stop_tone(); }
  void delay(int milliseconds) { terminal_.delay(milliseconds); }
  bool is_utf8() { return terminal_.is_utf8(); }
  int read_key() { return terminal_.read_key(); }
  // The one method without a body here. The hidden object argument counts as the first, so the
  // format is number 2 and the values it describes start at 3.
  void print(const char* format, ...) KUNNAT_PRINTF_FORMAT(2, 3);
  int read_edited_line(char* buffer, int max) { return terminal_.read_edited_line(buffer, max); }

  FILE* open_data_file(const char* name) { return storage_.open_data_file(name); }
  FILE* open_log_file(const char* path) { return storage_.open_log_file(path); }
  open_problem log_file_problem(const char* path) { return storage_.log_file_problem(path); }
  // The answer comes back two ways: the storage fills identity through the reference, and the bool
  // is its verdict, so look at the bool first.
  bool identify(FILE* stream, file_identity& identity) {
    return storage_.identify(stream, identity);
  }
  long long read_log_at(FILE* stream, long long offset, unsigned char* into, size_t size) {
    return storage_.read_log_at(stream, offset, into, size);
  }
  bool stamp_of(FILE* stream, file_stamp& stamp) { return storage_.stamp_of(stream, stamp); }
  file_stamp stamp_of_data_file(const char* name) { return storage_.stamp_of_data_file(name); }
  save_result check_save(const char* name) { return storage_.check_save(name); }
  save_result save_file(const char* name, const char* bytes, size_t length) {
    return storage_.save_file(name, bytes, length);
  }
  save_result append_file(const char* name, const char* bytes, size_t length) {
    return storage_.append_file(name, bytes, length);
  }
  bool output_exists(const char* name) { return storage_.output_exists(name); }
  FILE* open_output(const char* name, const char* title) {
    return storage_.open_output(name, title);
  }
  int close_output(FILE* stream) { return storage_.close_output(stream); }
  FILE* open_memory_report() { return storage_.open_memory_report(); }
  const char* close_memory_report(FILE* stream, size_t* length) {
    return storage_.close_memory_report(stream, length);
  }
  // These three can be called on a const console; the reference member does not make the storage
  // itself const.
  const char* text_line_end() const { return storage_.text_line_end(); }
  bool is_device(const char* name) const { return storage_.is_device(name); }
  bool is_screen(const char* name) const { return storage_.is_screen(name); }

 private:
  // References are bound once, in the constructor, so a console cannot be assigned to or pointed
  // at another pair later.
  terminal& terminal_;
  storage& storage_;
};
