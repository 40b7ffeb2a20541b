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
  // closed: standard input is closed, output goes to a pipe. job: on a terminal, in a job of
  // its own beside the session's leader, as under a shell with job control: a Ctrl-Z there
  // stops the program (on a terminal alone the system drops it), and pid() is the program's.
  enum class input { terminal, pipe, closed, job };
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
  // Its settings as they were before the program started, which it must leave as it found
  // them (read after the start, they may already be the program's own).
  const termios& settings_before() const { return before_; }

  pid_t pid() const { return program_pid_ > 0 ? program_pid_ : pid_; }
  // Whether the program is stopped (by a signal, as Ctrl-Z does), waiting up to timeout_ms.
  bool wait_stopped(int timeout_ms) const;
  std::string output;

 private:
  void read_available(int timeout_ms);
  static void run_as_job(const int job_pid[2], int terminal);
  pid_t pid_ = -1;          // the program, or for a job the session's leader that waits for it
  pid_t program_pid_ = -1;  // for a job: the program
  termios before_{};
  int to_program_ = -1;
  int from_program_ = -1;
  int terminal_ = -1;
  bool ended_ = false;
  int status_ = -1;
};
