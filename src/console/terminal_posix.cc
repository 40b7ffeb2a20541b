// The console on a POSIX terminal (or on whatever standard input and output are).
//
// Escape sequences this file writes, and nothing else in the program does:
//   ESC [ H    cursor to the top left corner
//   ESC [ 2 J  erase the whole screen
// Every other byte goes through the code page 437 translation of write(), which shows control
// bytes as glyphs, so no byte of a data file or of typed input reaches the terminal as a
// control sequence.

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <ctime>

#include "console/cp437.h"
#include "console/files.h"
#include "console/key_decoder.h"
#include "console/system_console.h"

namespace {

const int INPUT_FD = 0;
const int OUTPUT_FD = 1;
const char CLEAR_SCREEN[] = "\x1b[H\x1b[2J";
const char BELL = 0x07;

volatile sig_atomic_t ending_signal = 0;
volatile sig_atomic_t suspend_requested = 0;
int wake_pipe[2] = {-1, -1};

// The signal handler only records the signal and wakes the key reader, which acts on it.
void record_signal(int signal_number) {
  int saved_errno = errno;
  if (signal_number == SIGTSTP) {
    suspend_requested = 1;
  } else if (ending_signal == 0) {
    ending_signal = signal_number;
  }
  char byte = 0;
  if (write(wake_pipe[1], &byte, 1) < 0) {
    // Nothing to do: the pipe is full, so the reader will wake anyway.
  }
  errno = saved_errno;
}

struct ended_by_signal {
  int signal_number;
};

const int HANDLED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGTSTP};
const int HANDLED_SIGNAL_COUNT = sizeof HANDLED_SIGNALS / sizeof HANDLED_SIGNALS[0];

class terminal_console final : public console {
 public:
  terminal_console() {
    setlocale(LC_CTYPE, "");
    utf8_ = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    is_terminal_ = isatty(INPUT_FD) == 1 && tcgetattr(INPUT_FD, &saved_settings_) == 0;
  }
  ~terminal_console() override { leave_raw_mode(); }

  void enter_raw_mode() {
    if (!is_terminal_ || raw_) {
      return;
    }
    termios raw = saved_settings_;
    raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~OPOST;
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~(ECHO | ICANON | IEXTEN);  // ISIG stays: Ctrl-C and Ctrl-Z still work
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSANOW keeps keys typed before the program got here.
    raw_ = tcsetattr(INPUT_FD, TCSANOW, &raw) == 0;
  }

  void leave_raw_mode() {
    if (raw_) {
      tcsetattr(INPUT_FD, TCSADRAIN, &saved_settings_);
      raw_ = false;
    }
  }

  void select_text_mode() override {}  // a terminal has no video modes; the screen stays

  void clear_screen() override { write_raw(CLEAR_SCREEN, sizeof CLEAR_SCREEN - 1); }

  void write(const char* bytes, size_t length) override {
    char out[1024];
    size_t used = 0;
    for (size_t i = 0; i < length; i++) {
      if (used + 3 > sizeof out) {
        write_raw(out, used);
        used = 0;
      }
      used += translate(static_cast<unsigned char>(bytes[i]), out + used);
    }
    write_raw(out, used);
  }

  int next_key() override {
    for (;;) {
      act_on_signals();
      if (decoder_.has_key()) {
        return decoder_.take_key();
      }
      if (buffered_ < filled_) {
        decoder_.feed(input_[buffered_++]);
        continue;
      }
      if (input_ended_) {
        return -1;
      }
      int ready = wait_for_input(decoder_.awaiting_sequence() ? key_decoder::ESCAPE_WAIT_MS : -1);
      if (ready == 0) {
        decoder_.timed_out();
      } else if (ready > 0) {
        fill_input();
      }
    }
  }

  bool key_waiting() override {
    act_on_signals();
    return decoder_.has_key() || buffered_ < filled_ || (!input_ended_ && wait_for_input(0) > 0);
  }

  void start_tone(int) override { write_raw(&BELL, 1); }
  void stop_tone() override {}

  void delay(int milliseconds) override {
    timespec rest{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
  }

  FILE* open_data_file(const char* name) override { return open_data_file_by_dos_name(name); }
  bool output_exists(const char* name) override { return output_file_exists(name); }
  FILE* open_output(const char* name, const char* title) override {
    return open_output_name(name, title, *this);
  }

 private:
  size_t translate(unsigned char byte, char* out) const {
    bool control = byte < 0x20 || byte == 0x7F;
    if (byte == '\r' || byte == '\n' || byte == '\b' || byte == BELL) {
      control = false;
    } else if (control || byte >= 0x80) {
      if (utf8_) {
        return utf8_encode(cp437_unicode[byte], out);
      }
      if (control) {
        out[0] = '?';
        return 1;
      }
    }
    out[0] = static_cast<char>(byte);
    return 1;
  }

  static void write_raw(const char* bytes, size_t length) {
    while (length > 0) {
      ssize_t written = ::write(OUTPUT_FD, bytes, length);
      if (written < 0 && errno == EINTR) {
        continue;
      }
      if (written <= 0) {
        return;  // output closed or gone: the program goes on without a screen
      }
      bytes += written;
      length -= static_cast<size_t>(written);
    }
  }

  // 1 when input can be read, 0 when the wait ran out, -1 when a signal woke the wait.
  int wait_for_input(int timeout_ms) {
    pollfd fds[2] = {{INPUT_FD, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    int ready = poll(fds, 2, timeout_ms);
    if (ready < 0) {
      return errno == EINTR ? -1 : 1;  // let read() report a broken input
    }
    if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
      char drain[16];
      while (read(wake_pipe[0], drain, sizeof drain) > 0) {
      }
      return -1;
    }
    return ready > 0 ? 1 : 0;
  }

  void fill_input() {
    ssize_t n = read(INPUT_FD, input_, sizeof input_);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      return;
    }
    if (n <= 0) {
      input_ended_ = true;  // end of file, or the terminal is gone
      decoder_.end_of_input();
      return;
    }
    buffered_ = 0;
    filled_ = static_cast<size_t>(n);
  }

  void act_on_signals() {
    if (suspend_requested != 0) {
      suspend_requested = 0;
      leave_raw_mode();
      signal(SIGTSTP, SIG_DFL);
      raise(SIGTSTP);  // stops here until the job is continued
      struct sigaction action {};
      action.sa_handler = record_signal;
      sigaction(SIGTSTP, &action, nullptr);
      enter_raw_mode();
    }
    if (ending_signal != 0) {
      throw ended_by_signal{ending_signal};
    }
  }

  bool utf8_ = false;
  bool is_terminal_ = false;
  bool raw_ = false;
  termios saved_settings_{};
  key_decoder decoder_;
  unsigned char input_[256] = {};
  size_t buffered_ = 0;
  size_t filled_ = 0;
  bool input_ended_ = false;
};

struct saved_signals {
  struct sigaction actions[HANDLED_SIGNAL_COUNT];
  struct sigaction pipe_action;
};

void install_signal_handlers(saved_signals& saved) {
  if (pipe(wake_pipe) == 0) {
    for (int fd : wake_pipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  struct sigaction action {};
  action.sa_handler = record_signal;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < HANDLED_SIGNAL_COUNT; i++) {
    sigaction(HANDLED_SIGNALS[i], &action, &saved.actions[i]);
  }
  // A closed output or a printer pipe that goes away must give a write error, not end the run.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &saved.pipe_action);
}

void restore_signal_handlers(const saved_signals& saved) {
  for (int i = 0; i < HANDLED_SIGNAL_COUNT; i++) {
    sigaction(HANDLED_SIGNALS[i], &saved.actions[i], nullptr);
  }
  sigaction(SIGPIPE, &saved.pipe_action, nullptr);
}

// A closed standard stream would let the first file opened take its number, and the keys be
// read from a data file or the screen written into a report: stand /dev/null in for it.
void open_missing_standard_streams() {
  for (int fd = 0; fd <= 2; fd++) {
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (null_fd >= 0 && null_fd != fd) {
        dup2(null_fd, fd);
        close(null_fd);
      }
    }
  }
}

}  // namespace

int run_on_system_console(int (*program)(console&)) {
  open_missing_standard_streams();
  saved_signals saved;
  install_signal_handlers(saved);
  int status;
  int signal_number = 0;
  {
    terminal_console con;
    con.enter_raw_mode();
    try {
      status = program(con);
    } catch (const ended_by_signal& ended) {
      signal_number = ended.signal_number;
      status = 128 + signal_number;
    }
  }
  restore_signal_handlers(saved);
  if (signal_number == SIGTERM || signal_number == SIGHUP) {
    // End the way such a signal ends a program, now that the terminal is as it was.
    signal(signal_number, SIG_DFL);
    raise(signal_number);
  }
  return status;
}
