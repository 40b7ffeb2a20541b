/*
 * Starts the program under test in a child process and gives the test both ends of its
 * conversation: bytes go in through send, and output gathers in one string that the waits search.
 * A terminal run uses one pseudo-terminal descriptor for both directions, a pipe run two, and the
 * closing code must tell these apart. Output is read only inside wait_for and wait_exit, so a test
 * has to call one of them before it looks at the output. The sample directory should outlive the
 * run that works in it.
 */
#include "program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

sample_directory::sample_directory() {
  char pattern[] = "/tmp/kunnat-test-XXXXXX";
  path_ = mkdtemp(pattern);
  for (const char* name : {"OHCS.TXT", "OHCAS.TXT"}) {
    fs::copy_file(fs::path(KUNNAT_EXAMPLES_DIR) / name, fs::path(path_) / name);
  }
}

sample_directory::~sample_directory() {
  std::error_code ignored;
  // A test may have taken away its permissions, which would stop the removal. Errors are ignored,
  // as a destructor must not throw.
  fs::permissions(path_, fs::perms::owner_all, ignored);
  fs::remove_all(path_, ignored);
}

// Read as binary so that CR LF stays visible; a file that cannot be opened gives an empty string.
std::string sample_directory::file(const std::string& name) const {
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

program_run::program_run(const std::string& directory, input kind, const char* locale,
                         const environment& changes, const std::vector<std::string>& arguments) {
  // The pointers lead into the caller's strings, which live until the exec; execv needs the null
  // at the end.
  std::vector<char*> command_line{const_cast<char*>("kunnat")};
  for (const std::string& argument : arguments) {
    command_line.push_back(const_cast<char*>(argument.c_str()));
  }
  command_line.push_back(nullptr);
  int child_in = -1;
  int child_out = -1;
  bool on_terminal = kind == input::terminal || kind == input::job;
  int job_pid[2] = {-1, -1};
  if (kind == input::job && pipe(job_pid) != 0) {
    return;
  }
  if (on_terminal) {
    winsize size{25, 80, 0, 0};
    int master;
    int slave;
    openpty(&master, &slave, nullptr, nullptr, &size);
    to_program_ = from_program_ = master;
    // The parent keeps the program's side open too, to read and change its settings later.
    terminal_ = slave;
    tcgetattr(slave, &before_);
    child_in = child_out = slave;
  } else {
    int in_pipe[2];
    int out_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) {
      return;
    }
    child_in = in_pipe[0];
    to_program_ = in_pipe[1];
    child_out = out_pipe[1];
    from_program_ = out_pipe[0];
  }
  pid_ = fork();
  if (pid_ == 0) {
    // A child holding the writing end of its own input would never see that input end.
    close(to_program_);
    if (from_program_ != to_program_) {
      close(from_program_);
    }
    if (on_terminal) {
      // Only a session leader without a terminal can take one as its controlling terminal, so
      // setsid comes first.
      setsid();
      ioctl(child_in, TIOCSCTTY, 0);
    }
    if (kind == input::job) {
      // Returns only in the new child, which goes on to the exec below.
      run_as_job(job_pid, child_in);
    }
    dup2(child_in, 0);
    dup2(child_out, 1);
    dup2(child_out, 2);
    if (kind == input::closed) {
      close(0);
    }
    // A fault or an abort that a test brings about leaves no core dump anywhere.
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (chdir(directory.c_str()) != 0) {
      _exit(126);
    }
    setenv("LC_ALL", locale, 1);
    for (const std::string& change : changes) {
      // Only the first equals sign divides, so a value may hold others.
      size_t equals = change.find('=');
      if (equals == std::string::npos) {
        unsetenv(change.c_str());
      } else {
        setenv(change.substr(0, equals).c_str(), change.substr(equals + 1).c_str(), 1);
      }
    }
    execv(KUNNAT_BINARY, command_line.data());
    _exit(127);
  }
  // Without this the output pipe would stay open after the program had ended.
  if (!on_terminal) {
    close(child_in);
    close(child_out);
  }
  if (kind == input::job) {
    // With the parent's writing end closed, a child that dies early gives an end of file here
    // instead of a hang.
    close(job_pid[1]);
    if (read(job_pid[0], &program_pid_, sizeof program_pid_) != sizeof program_pid_) {
      program_pid_ = -1;
    }
    close(job_pid[0]);
  }
  // read_available reads until nothing is left, which would block on a blocking descriptor.
  fcntl(from_program_, F_SETFL, fcntl(from_program_, F_GETFL) | O_NONBLOCK);
}

// In the child, now the leader of a session on the terminal: the program goes on in a new
// child, in a process group of its own in the terminal's foreground, while this one stays, as
// a shell does, so that the program's group is not orphaned. It ends as the program ends.
void program_run::run_as_job(const int job_pid[2], int terminal) {
  pid_t program = fork();
  if (program == 0) {
    close(job_pid[0]);
    close(job_pid[1]);
    setpgid(0, 0);
    // Setting the foreground group from a background group would stop this process by SIGTTOU. The
    // default is restored because an ignored signal stays ignored across exec.
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(terminal, getpid());
    signal(SIGTTOU, SIG_DFL);
    return;
  }
  if (program < 0 || write(job_pid[1], &program, sizeof program) != sizeof program) {
    _exit(125);
  }
  int status = 0;
  while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
  }
  // Dies by the same signal, so that wait_exit sees it as if the program were its own child.
  if (WIFSIGNALED(status)) {
    signal(WTERMSIG(status), SIG_DFL);
    kill(getpid(), WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 125);
}

bool program_run::wait_stopped(int timeout_ms) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    std::ifstream stat("/proc/" + std::to_string(pid()) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The state follows the last parenthesis, since the program's name may contain one itself: in
    // "12 (a) b) T" it is T.
    size_t end_of_name = line.rfind(')');
    if (end_of_name != std::string::npos && end_of_name + 2 < line.size() &&
        line[end_of_name + 2] == 'T') {
      return true;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    usleep(5000);
  }
}

program_run::~program_run() {
  // Killing the session's leader alone need not end the job's program, so that goes first.
  if (program_pid_ > 0 && !ended_) {
    kill(program_pid_, SIGKILL);
  }
  if (!ended_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (to_program_ >= 0) {
    close(to_program_);
  }
  // On a terminal both are one descriptor, which must not be closed twice.
  if (from_program_ >= 0 && from_program_ != to_program_) {
    close(from_program_);
  }
  if (terminal_ >= 0) {
    close(terminal_);
  }
}

void program_run::send(const std::string& bytes) {
  if (to_program_ >= 0 && write(to_program_, bytes.data(), bytes.size()) < 0) {
    // The program has gone; the test sees that in what it waits for.
  }
}

void program_run::close_input() {
  if (to_program_ >= 0 && to_program_ != from_program_) {
    close(to_program_);
    to_program_ = -1;
  }
}

void program_run::hang_up() {
  if (terminal_ >= 0) {
    // Closing the master side is what hangs the terminal up; the -1 values turn later sends and
    // reads into no-ops.
    close(to_program_);
    to_program_ = from_program_ = -1;
    close(terminal_);
    terminal_ = -1;
  }
}

void program_run::set_settings(const termios& settings) {
  tcsetattr(terminal_, TCSANOW, &settings);
}

void program_run::read_available(int timeout_ms) {
  pollfd fd{from_program_, POLLIN, 0};
  if (from_program_ < 0 || poll(&fd, 1, timeout_ms) <= 0) {
    // Sleeps in place of the poll, so that the waiting loops do not spin after a hang-up.
    if (from_program_ < 0) {
      usleep(static_cast<useconds_t>(timeout_ms) * 1000);
    }
    return;
  }
  char buffer[4096];
  ssize_t n;
  while ((n = read(from_program_, buffer, sizeof buffer)) > 0) {
    output.append(buffer, static_cast<size_t>(n));
  }
}

bool program_run::wait_for(const std::string& text, int count, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int seen = 0;
    // Matches may overlap: "aaa" holds "aa" twice.
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) {
      seen++;
    }
    if (seen >= count) {
      return true;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    read_available(20);
  }
}

int program_run::wait_exit(int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!ended_) {
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      // An end by SIGTERM, signal 15, gives 143.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      return -1;
    }
    // Reading goes on during the wait, or a program with much output could block on a full pipe
    // and never end.
    read_available(5);
  }
  // Picks up what was written just before the end.
  read_available(0);
  return status_;
}

termios program_run::settings() const {
  termios now{};
  tcgetattr(terminal_, &now);
  return now;
}
