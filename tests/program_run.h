// Runs the real program in a directory of its own, under a pseudo-terminal or on a pipe, as a
// user or a script would.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

// A fresh directory holding copies of the sample data files; removed with the object.
class sample_directory {
 public:
  sample_directory();
  ~sample_directory();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const;

 private:
  std::string path_;
};

class program_run {
 public:
  // closed: standard input is closed, output goes to a pipe.
  enum class input { terminal, pipe, closed };
  // Environment changes for the program: NAME=VALUE sets, NAME alone unsets.
  using environment = std::vector<std::string>;
  // arguments: the command line after the program's name.
  program_run(const std::string& directory, input kind = input::terminal,
              const char* locale = "C.UTF-8", const environment& changes = {},
              const std::vector<std::string>& arguments = {});
  ~program_run();

  void send(const std::string& bytes);
  // Ends the program's input (the pipe only).
  void close_input();
  // Closes the terminal, as when its window is closed (the terminal only): no more output.
  void hang_up();
  // Changes the terminal's settings from outside, as a shell does while the program is stopped.
  void set_settings(const termios& settings);
  // Reads output until text has appeared count times in all; false on timeout.
  bool wait_for(const std::string& text, int count = 1, int timeout_ms = 5000);
  // The exit status, 128 + the signal when a signal ended it, or -1 when it has not ended.
  int wait_exit(int timeout_ms = 5000);
  // The terminal's settings as the program's side sees them.
  termios settings() const;

  pid_t pid() const { return pid_; }
  std::string output;

 private:
  void read_available(int timeout_ms);
  pid_t pid_ = -1;
  int to_program_ = -1;
  int from_program_ = -1;
  int terminal_ = -1;
  bool ended_ = false;
  int status_ = -1;
};
