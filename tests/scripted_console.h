// Doubles of the platform for tests: a terminal whose keys come from a script and whose output
// is captured as the bytes written, a storage whose data and output files live in memory, and
// the console of both that the dialogue is given.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "console/console.h"

class scripted_terminal : public terminal {
 public:
  // Keys to deliver, as a byte string; once they run out, the input has ended.
  void type(const std::string& keys);
  void type_key(int key) { keys_.push_back(key); }
  // The keys typed so far are all read before the next ones arrive: no key is waiting here.
  void pause() { keys_.push_back(PAUSE); }

  void select_text_mode() override { screen += "<mode 3>"; }
  void clear_screen() override { screen += "<clear>"; }
  void write(const char* bytes, size_t length) override { screen.append(bytes, length); }
  int next_key() override;
  bool key_waiting() override { return !keys_.empty() && keys_.front() != PAUSE; }
  void write_error(const char* text) override { fputs(text, stderr); }
  void start_tone(int hertz) override { screen += "<tone " + std::to_string(hertz) + ">"; }
  void stop_tone() override { screen += "<stop>"; }
  void delay(int milliseconds) override {
    screen += "<delay " + std::to_string(milliseconds) + ">";
  }

  // The screen since the last call, cleared.
  std::string take_screen();

  std::string screen;

 private:
  static constexpr int PAUSE = -2;
  std::deque<int> keys_;
};

class memory_storage : public storage {
 public:
  FILE* open_data_file(const char* name) override;
  bool output_exists(const char* name) override { return outputs.count(name) > 0; }
  FILE* open_output(const char* name, const char* title) override;
  // What was written goes into outputs; a failing name's close fails.
  int close_output(FILE* stream) override;

  // What a kept file would hold; save_answer is what the save gives.
  save_result save_file(const char* name, const char* bytes, size_t length) override;
  save_result check_save(const char*) override { return check_answer; }
  // Adds to what the file holds (since the last save or write of another program, else the
  // data file), as save_answer allows; a name that is not there fails.
  save_result append_file(const char* name, const char* bytes, size_t length) override;
  std::map<std::string, std::string> saved;
  // Each write of a kept file in order: "save NAME" or "append NAME".
  std::vector<std::string> writes;
  save_result save_answer = save_result::saved;
  save_result check_answer = save_result::saved;

  // A data file's stamp: its version, which a save or another writer (a test) moves on.
  bool stamp_of(FILE* stream, file_stamp& stamp) override;
  file_stamp stamp_of_data_file(const char* name) override;
  // What another program does to a data file while the dialogue runs.
  void write_as_another_program(const std::string& name, const std::string& bytes);

  // The files of the current directory that the dialogue reads (a save goes to saved).
  std::map<std::string, std::string> data_files;
  // Output files by name: what exists before, and what a closed report stream left there.
  std::map<std::string, std::string> outputs;
  // Names that fail to open, and names whose writes fail.
  std::map<std::string, bool> unopenable;
  std::map<std::string, bool> failing;
  // Every name that open_output was asked to open, in order.
  std::vector<std::string> opened;

  // The logs by the names the command line gives them; any other name is no log.
  FILE* open_log_file(const char* path) override;
  open_problem log_file_problem(const char*) override { return open_problem::not_found; }
  // A log's identity is its name: a log named twice is one.
  bool identify(FILE* stream, file_identity& identity) override;
  long long read_log_at(FILE* stream, long long offset, unsigned char* into, size_t size) override;
  std::map<std::string, std::string> log_files;
  // Logs whose reads at their places fail from this byte on (as on a bad sector), and logs
  // that end at this byte for those reads though they were longer when opened (as when
  // another program cuts the file). Reads of the stream itself are whole.
  std::map<std::string, long long> log_fails_at;
  std::map<std::string, long long> log_cut_at;
  // A report made in memory for the screen, in a temporary file of the tests' own; memory_full
  // makes none, as when a report would exceed the size a report may have.
  FILE* open_memory_report() override;
  const char* close_memory_report(FILE* stream, size_t* length) override;
  bool memory_full = false;
  const char* text_line_end() const override { return line_end; }
  const char* line_end = "\n";
  ~memory_storage() override;

 private:
  file_stamp stamp_of_name(const std::string& name) const;
  // What the file of a name holds since the last save or write of another program.
  std::map<std::string, std::string> written_;
  std::map<std::string, long long> versions_;
  std::map<FILE*, file_stamp> open_data_;      // each data stream's file as it was opened
  std::map<FILE*, std::string> open_outputs_;  // a temporary file for each, by its name
  std::map<FILE*, std::string> open_logs_;     // the name of each log's stream
  FILE* memory_report_ = nullptr;
  std::string memory_bytes_;  // the report made in memory last
};

// Both doubles, given to the dialogue as its console.
class scripted_console : public scripted_terminal, public memory_storage {
 public:
  scripted_console() : view_(*this, *this) {}
  scripted_console(const scripted_console&) = delete;
  scripted_console& operator=(const scripted_console&) = delete;
  operator console&() { return view_; }

 private:
  console view_;
};
