// The console on a POSIX terminal (or on whatever standard input and output are).
//
// Escape sequences this file writes, and nothing else in the program does:
//   ESC [ H    cursor to the top left corner
//   ESC [ 2 J  erase the whole screen
// (with TERM=dumb, which understands neither, a screen is "cleared" with CR LF). Every other
// byte goes through the code page 437 translation of write(), which shows control bytes as
// glyphs and turns the rest into the locale's codeset, so no byte of a data file or of typed
// input reaches the terminal as a control sequence.
//
// Screen text is collected and written with one write() before the program waits for a key or
// for anything slow, so a menu never appears half drawn.

#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "console/terminal/key_decoder.h"
#include "console/terminal/screen_buffer.h"
#include "console/terminal/system_terminal.h"
#include "text/ascii.h"
#include "text/cp437.h"

namespace {

const int INPUT_FD = 0;
const int OUTPUT_FD = 1;
const char CLEAR_SCREEN[] = "\x1b[H\x1b[2J";
const char DUMB_CLEAR_SCREEN[] = "\r\n";
const char BELL = 0x07;
// What iconv_open returns when it cannot convert.
const iconv_t ICONV_FAILED = reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
const int EXIT_INTERRUPTED = 130;

// What the signal handler shares with the program, and therefore process-wide: the signal
// flags, the wake pipe of the key reader, and the terminal's settings from before raw mode and
// in it (which the handler puts back itself when it ends or suspends the program at once).
// The terminal's own state and the handled signals' earlier actions belong to their objects.
struct signal_state {
  volatile sig_atomic_t ending_signal;
  volatile sig_atomic_t suspend_requested;
  volatile sig_atomic_t resumed;
  volatile sig_atomic_t key_reader_waiting;
  volatile sig_atomic_t terminal_is_raw;
  volatile sig_atomic_t drawing;  // the screen's text is being written out
  termios terminal_at_start;
  termios terminal_raw;
  int wake_pipe[2];
  // What an end at once undoes besides the terminal (the storage's file being replaced), set
  // before any handler.
  void (*undo_at_once)();
};
signal_state signals{0, 0, 0, 0, 0, 0, {}, {}, {-1, -1}, nullptr};

// Ends the program from the signal handler: only async-signal-safe calls. A report file being
// written is left as it was, without the temporary file of its new contents.
void end_at_once(int signal_number) {
  if (signals.undo_at_once != nullptr) {
    signals.undo_at_once();
  }
  if (signals.terminal_is_raw != 0) {
    tcsetattr(INPUT_FD, TCSANOW, &signals.terminal_at_start);
  }
  if (signal_number == SIGINT) {
    _exit(EXIT_INTERRUPTED);
  }
  signal(signal_number, SIG_DFL);
  sigset_t only_this;
  sigemptyset(&only_this);
  sigaddset(&only_this, signal_number);
  sigprocmask(SIG_UNBLOCK, &only_this, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);
}

void on_signal(int signal_number);

// Stops the program, the terminal as it was before the program, and on continuing puts the
// terminal back in raw mode; the key reader then draws the screen again. Only async-signal-safe
// calls: the signal handler calls it, and the program after a write that a Ctrl-Z waited for.
void suspend_at_once() {
  bool raw = signals.terminal_is_raw != 0;
  if (raw) {
    tcsetattr(INPUT_FD, TCSADRAIN, &signals.terminal_at_start);
  }
  signal(SIGTSTP, SIG_DFL);
  sigset_t only_this;
  sigemptyset(&only_this);
  sigaddset(&only_this, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &only_this, nullptr);
  raise(SIGTSTP);  // stops here until the job is continued
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
  if (raw) {
    tcsetattr(INPUT_FD, TCSANOW, &signals.terminal_raw);
  }
  signals.resumed = 1;
}

// While the key reader waits, the handler only records the signal and wakes it, and the
// reader ends the program the ordinary way. Anywhere else (loading a data file or a long log,
// writing a report to a stuck device) nothing would look at the flag soon: the handler ends the
// program at once, and a Ctrl-Z suspends it at once, unless it comes while the screen is being
// written, which is then suspended at the end of the write.
void on_signal(int signal_number) {
  int saved_errno = errno;
  if (signal_number == SIGTSTP) {
    if (signals.drawing != 0) {
      signals.suspend_requested = 1;
    } else {
      suspend_at_once();
    }
  } else if (signal_number == SIGCONT) {
    // Continued after a stop from outside: whatever ran meanwhile may have reset the terminal.
    if (signals.terminal_is_raw != 0) {
      tcsetattr(INPUT_FD, TCSANOW, &signals.terminal_raw);
    }
    signals.resumed = 1;
  } else if (signals.key_reader_waiting == 0) {
    end_at_once(signal_number);
  } else if (signals.ending_signal == 0) {
    signals.ending_signal = signal_number;
  }
  char byte = 0;
  if (write(signals.wake_pipe[1], &byte, 1) < 0) {
    // Nothing to do: the pipe is full, so the reader will wake anyway.
  }
  errno = saved_errno;
}

// A Ctrl-Z, and the handling of a continue, wait while the terminal's mode changes: their
// handler would put back, or leave, the mode that is being left.
class suspension_held {
 public:
  suspension_held() {
    sigset_t these;
    sigemptyset(&these);
    sigaddset(&these, SIGTSTP);
    sigaddset(&these, SIGCONT);
    sigprocmask(SIG_BLOCK, &these, &before_);
  }
  ~suspension_held() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  suspension_held(const suspension_held&) = delete;
  suspension_held& operator=(const suspension_held&) = delete;

 private:
  sigset_t before_{};
};

// The signals whose default action ends a program and that may come from outside; each
// restores the terminal first.
const int ENDING_SIGNALS[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
                              SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL, SIGPWR};

// A fault, an abort (an uncaught exception, memory run out) and their like, from the program
// itself or from outside: the program cannot go on, wherever it is, so the terminal is put back
// and the temporary file removed at once, and the signal then ends the program as it would
// have without the handler, with its core dump.
const int FAULT_SIGNALS[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

// What the fault handler runs on, since a stack that has run over has no room for it.
constexpr size_t FAULT_STACK_SIZE = 65536;
alignas(16) char fault_stack[FAULT_STACK_SIZE];

void on_fault(int signal_number) {
  // With the default action back and the signal unblocked, the raise ends the program here:
  // nothing returns to the faulting instruction.
  end_at_once(signal_number);
}

bool is_utf8_name(const char* codeset) {
  for (const char* at = codeset; *at != 0; at++) {
    if (starts_with_ignoring_ascii_case(at, "UTF-8") ||
        starts_with_ignoring_ascii_case(at, "UTF8")) {
      return true;
    }
  }
  return false;
}

// The terminal's codeset. When the locale named in the environment is not installed (a
// common case with fi_FI.UTF-8), setlocale fails, yet the terminal is still UTF-8.
const char* terminal_codeset() {
  if (setlocale(LC_CTYPE, "") != nullptr) {
    return nl_langinfo(CODESET);
  }
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = getenv(variable);
    if (value != nullptr && value[0] != 0) {
      return is_utf8_name(value) ? "UTF-8" : nl_langinfo(CODESET);
    }
  }
  return nl_langinfo(CODESET);
}

bool is_iso_8859(const char* codeset) {
  return starts_with_ignoring_ascii_case(codeset, "ISO-8859") ||
         starts_with_ignoring_ascii_case(codeset, "ISO8859") ||
         starts_with_ignoring_ascii_case(codeset, "ISO_8859");
}

// The terminal; a report on con or on another name of it is shown through its own filter.
class terminal_console final : public system_terminal {
 public:
  terminal_console() {
    const char* codeset = terminal_codeset();
    utf8_ = is_utf8_name(codeset);
    build_glyph_table(codeset);
    if (is_iso_8859(codeset)) {
      use_codeset_for_keys(codeset);
    }
    const char* term = getenv("TERM");
    dumb_ = term != nullptr && strcmp(term, "dumb") == 0;
    is_terminal_ = isatty(INPUT_FD) == 1 && tcgetattr(INPUT_FD, &signals.terminal_at_start) == 0;
    escape_wait_ms_ = key_decoder::escape_wait_ms(getenv("ESCDELAY"));
  }
  ~terminal_console() override {
    flush();
    leave_raw_mode();
  }

  void enter_raw_mode() {
    if (!is_terminal_ || signals.terminal_is_raw != 0) {
      return;
    }
    termios raw = signals.terminal_at_start;
    raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~OPOST;
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~(ECHO | ICANON | IEXTEN);  // ISIG stays: Ctrl-C and Ctrl-Z still work
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    signals.terminal_raw = raw;
    suspension_held hold;
    // TCSANOW keeps keys typed before the program got here.
    signals.terminal_is_raw = tcsetattr(INPUT_FD, TCSANOW, &raw) == 0 ? 1 : 0;
  }

  void leave_raw_mode() {
    if (signals.terminal_is_raw != 0) {
      suspension_held hold;
      tcsetattr(INPUT_FD, TCSADRAIN, &signals.terminal_at_start);
      signals.terminal_is_raw = 0;
    }
  }

  void select_text_mode() override {}  // a terminal has no video modes; the screen stays

  void clear_screen() override {
    screen_copy_length_ = 0;
    screen_copy_cut_ = false;
    queue_clear_sequence();
  }

  // The program's own texts: CR, LF, BS and BEL act.
  void write(const char* bytes, size_t length) override {
    write_text(bytes, length, text_origin::program);
  }

  int next_key() override {
    flush();
    signals.key_reader_waiting = 1;
    int key = wait_for_key();
    // A signal that came after the reader last looked is acted on now: either it was
    // recorded, or (once the flag is down) its handler ends the program itself.
    signals.key_reader_waiting = 0;
    act_on_signals();
    return key;
  }

  bool key_waiting() override {
    flush();
    signals.key_reader_waiting = 1;
    act_on_signals();
    bool waiting =
        decoder_.has_key() || next_input_ < filled_ || (!input_ended_ && wait_for_input(0) > 0);
    signals.key_reader_waiting = 0;
    act_on_signals();
    return waiting;
  }

  // The text is code page 437, as everything the program shows: in the terminal's codeset.
  void write_error(const char* text) override {
    flush();
    for (const char* at = text; *at != 0; at++) {
      unsigned char byte = static_cast<unsigned char>(*at);
      if (byte < 0x80) {
        fputc(byte, stderr);
      } else {
        fwrite(glyph_[byte], 1, glyph_length_[byte], stderr);
      }
    }
  }

  bool is_utf8() override { return utf8_; }

  void start_tone(int) override { queue(&BELL, 1, false); }
  void stop_tone() override {}

  void delay(int milliseconds) override {
    flush();
    timespec rest{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
  }

  void flush_screen() override { flush(); }

  // A report on con joins the screen; one to another name of the terminal is filtered the same
  // way and written there at once.
  bool show_report(const char* bytes, size_t length, FILE* other_name) override {
    if (other_name == nullptr) {
      write_text(bytes, length, text_origin::report);
      return true;
    }
    flush();
    queue_fd_ = fileno(other_name);
    write_text(bytes, length, text_origin::report);
    bool written = flush();
    queue_fd_ = OUTPUT_FD;
    return written;
  }

 private:
  static constexpr size_t OUTPUT_CAPACITY = 4096;
  static constexpr size_t GLYPH_MAX = 4;
  // Room for the last screenful of text at its widest (80 glyphs of up to 4 bytes a line).
  static constexpr size_t SCREEN_COPY_CAPACITY = 16384;

  // What each code page 437 byte shows as in the terminal's codeset: its glyph, '?' where the
  // codeset has none. Control bytes map to their glyphs too; write_text lets the few that
  // act through as they are.
  void build_glyph_table(const char* codeset) {
    bool utf8 = is_utf8_name(codeset);
    bool iso_8859 = is_iso_8859(codeset);
    iconv_t to_codeset = utf8 ? ICONV_FAILED : iconv_open(codeset, "UTF-8");
    for (int byte = 0; byte < 256; byte++) {
      char utf8_glyph[GLYPH_MAX];
      size_t utf8_length = utf8_encode(cp437_unicode[byte], utf8_glyph);
      bool ascii = byte >= 0x20 && byte < 0x7F;
      if (ascii || utf8) {
        memcpy(glyph_[byte], utf8_glyph, utf8_length);
        glyph_length_[byte] = static_cast<unsigned char>(utf8_length);
        continue;
      }
      glyph_[byte][0] = '?';
      glyph_length_[byte] = 1;
      if (to_codeset == ICONV_FAILED) {
        continue;
      }
      char* in = utf8_glyph;
      size_t in_left = utf8_length;
      char converted[GLYPH_MAX];
      char* out = converted;
      size_t out_left = sizeof converted;
      iconv(to_codeset, nullptr, nullptr, nullptr, nullptr);
      if (iconv(to_codeset, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1) ||
          in_left != 0) {
        continue;
      }
      size_t length = sizeof converted - out_left;
      bool c1_control = iso_8859 && length == 1 &&
                        static_cast<unsigned char>(converted[0]) >= 0x80 &&
                        static_cast<unsigned char>(converted[0]) <= 0x9F;
      if (length > 0 && !c1_control) {
        memcpy(glyph_[byte], converted, length);
        glyph_length_[byte] = static_cast<unsigned char>(length);
      }
    }
    if (to_codeset != ICONV_FAILED) {
      iconv_close(to_codeset);
    }
  }

  // Keys typed on a terminal of a byte a character come in its codeset, as the screen is
  // written in it; any other terminal (even in the C locale) is taken to send UTF-8.
  void use_codeset_for_keys(const char* codeset) {
    iconv_t to_utf8 = iconv_open("UTF-8", codeset);
    if (to_utf8 == ICONV_FAILED) {
      return;
    }
    uint32_t code_points[128] = {};
    for (int byte = 0x80; byte <= 0xFF; byte++) {
      char typed = static_cast<char>(byte);
      char* in = &typed;
      size_t in_left = 1;
      unsigned char utf8[GLYPH_MAX];
      char* out = reinterpret_cast<char*>(utf8);
      size_t out_left = sizeof utf8;
      iconv(to_utf8, nullptr, nullptr, nullptr, nullptr);
      if (iconv(to_utf8, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1)) {
        continue;  // no character in the codeset: the key is '?'
      }
      size_t length = sizeof utf8 - out_left;
      uint32_t code_point = 0;
      if (length == 2) {
        code_point = ((utf8[0] & 0x1Fu) << 6) | (utf8[1] & 0x3Fu);
      } else if (length == 3) {
        code_point = ((utf8[0] & 0x0Fu) << 12) | ((utf8[1] & 0x3Fu) << 6) | (utf8[2] & 0x3Fu);
      }
      code_points[byte - 0x80] = code_point;
    }
    iconv_close(to_utf8);
    decoder_.use_single_byte_codeset(code_points);
  }

  // Report text on the screen comes from the data files: there only CR and LF act, and every
  // other control byte (a BS that would erase the screen, a BEL) shows as its glyph.
  void write_text(const char* bytes, size_t length, text_origin origin) {
    for (size_t i = 0; i < length; i++) {
      unsigned char byte = static_cast<unsigned char>(bytes[i]);
      if (acts_on_screen(byte, origin)) {
        char control = static_cast<char>(byte);
        queue(&control, 1);
      } else {
        queue(glyph_[byte], glyph_length_[byte]);
      }
    }
  }

  void queue_clear_sequence() {
    if (dumb_) {
      queue(DUMB_CLEAR_SCREEN, sizeof DUMB_CLEAR_SCREEN - 1, false);
    } else {
      queue(CLEAR_SCREEN, sizeof CLEAR_SCREEN - 1, false);
    }
  }

  // Screen text is also kept since the last clear, to draw the screen again after the program
  // was stopped (a tone is not kept: the redrawn screen does not beep).
  void queue(const char* bytes, size_t length, bool on_screen_copy = true) {
    output_.put(bytes, length);
    if (on_screen_copy && queue_fd_ == OUTPUT_FD) {
      keep_on_screen_copy(bytes, length);
    }
  }

  // Beyond its capacity the copy keeps its newer half: the last screenful is always there.
  void keep_on_screen_copy(const char* bytes, size_t length) {
    const size_t half = SCREEN_COPY_CAPACITY / 2;
    if (length > half) {
      bytes += length - half;
      length = half;
      screen_copy_length_ = 0;
      screen_copy_cut_ = true;
    }
    if (screen_copy_length_ + length > SCREEN_COPY_CAPACITY) {
      size_t keep = half - length;
      memmove(screen_copy_, screen_copy_ + screen_copy_length_ - keep, keep);
      screen_copy_length_ = keep;
      screen_copy_cut_ = true;
    }
    memcpy(screen_copy_ + screen_copy_length_, bytes, length);
    screen_copy_length_ += length;
  }

  // The screen as it was before the program was stopped; a cut copy starts at a whole line.
  void redraw_screen() {
    queue_clear_sequence();
    const char* start = screen_copy_;
    const char* end = screen_copy_ + screen_copy_length_;
    if (screen_copy_cut_) {
      const void* line_end = memchr(start, '\n', screen_copy_length_);
      start = line_end != nullptr ? static_cast<const char*>(line_end) + 1 : end;
    }
    for (const char* at = start; at < end;) {
      size_t length = static_cast<size_t>(end - at) < OUTPUT_CAPACITY
                          ? static_cast<size_t>(end - at)
                          : OUTPUT_CAPACITY;
      queue(at, length, false);
      at += length;
    }
    flush();
  }

  // False when the output would not take the bytes. A Ctrl-Z that came meanwhile takes effect
  // once the screen is whole.
  bool flush() {
    signals.drawing = 1;
    bool written = output_.flush();
    signals.drawing = 0;
    if (signals.suspend_requested != 0) {
      signals.suspend_requested = 0;
      suspend_at_once();
    }
    return written;
  }

  static bool write_out(void* context, const char* bytes, size_t length) {
    int fd = static_cast<terminal_console*>(context)->queue_fd_;
    while (length > 0) {
      ssize_t written = ::write(fd, bytes, length);
      if (written < 0 && errno == EINTR) {
        continue;
      }
      if (written <= 0) {
        return false;  // output closed or gone: the program goes on without a screen
      }
      bytes += written;
      length -= static_cast<size_t>(written);
    }
    return true;
  }

  // Ends the run by throwing run_ended when a signal asked for it.
  int wait_for_key() {
    for (;;) {
      act_on_signals();
      if (decoder_.has_key()) {
        return decoder_.take_key();
      }
      if (next_input_ < filled_) {
        decoder_.feed(input_[next_input_++]);
        continue;
      }
      if (input_ended_) {
        return -1;
      }
      int ready = wait_for_input(decoder_.awaiting_sequence() ? escape_wait_ms_ : -1);
      if (ready == 0) {
        decoder_.timed_out();
      } else if (ready > 0) {
        fill_input();
      }
    }
  }

  // 1 when input can be read, 0 when the wait ran out, -1 when a signal woke the wait.
  int wait_for_input(int timeout_ms) {
    pollfd fds[2] = {{INPUT_FD, POLLIN, 0}, {signals.wake_pipe[0], POLLIN, 0}};
    int ready = poll(fds, 2, timeout_ms);
    if (ready < 0) {
      return errno == EINTR ? -1 : 1;  // let read() report a broken input
    }
    if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
      char drain[16];
      while (read(signals.wake_pipe[0], drain, sizeof drain) > 0) {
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
    next_input_ = 0;
    filled_ = static_cast<size_t>(n);
  }

  void act_on_signals() {
    if (signals.suspend_requested != 0) {
      flush();  // suspends at its end
    }
    if (signals.resumed != 0) {
      // Continued, after Ctrl-Z or a stop from outside: whatever ran meanwhile may have reset
      // the terminal and written over the screen.
      signals.resumed = 0;
      {
        suspension_held hold;
        signals.terminal_is_raw = 0;
        enter_raw_mode();
      }
      if (is_terminal_ && isatty(OUTPUT_FD) == 1) {
        redraw_screen();
      }
    }
    if (signals.ending_signal != 0) {
      int signal_number = signals.ending_signal;
      throw run_ended{signal_number == SIGINT ? EXIT_INTERRUPTED : 128 + signal_number};
    }
  }

  char glyph_[256][GLYPH_MAX] = {};
  unsigned char glyph_length_[256] = {};
  bool dumb_ = false;
  bool utf8_ = false;  // the codeset is UTF-8
  bool is_terminal_ = false;
  screen_buffer<char, OUTPUT_CAPACITY> output_{write_out, this};
  int queue_fd_ = OUTPUT_FD;  // where flush writes: the screen, or a terminal's report
  char screen_copy_[SCREEN_COPY_CAPACITY] = {};
  size_t screen_copy_length_ = 0;
  bool screen_copy_cut_ = false;
  int escape_wait_ms_ = key_decoder::ESCAPE_WAIT_MS;
  key_decoder decoder_;
  unsigned char input_[256] = {};
  size_t next_input_ = 0;  // the first byte of input_ not yet fed to the decoder
  size_t filled_ = 0;
  bool input_ended_ = false;
};

// The signal handlers for one run: installed when it is made, and when it goes, the actions
// from before (kept here) put back and the wake pipe closed.
class signal_handling {
 public:
  signal_handling() {
    if (pipe(signals.wake_pipe) == 0) {
      for (int fd : signals.wake_pipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
      }
    }
    for (int signal_number : ENDING_SIGNALS) {
      handle(signal_number, on_signal);
    }
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; signal_number++) {
      handle(signal_number, on_signal);
    }
    stack_t fault_stack_of_run{};
    fault_stack_of_run.ss_sp = fault_stack;
    fault_stack_of_run.ss_size = sizeof fault_stack;
    stack_saved_ = sigaltstack(&fault_stack_of_run, &previous_stack_) == 0;
    for (int signal_number : FAULT_SIGNALS) {
      // Every other signal waits: an ending one would restore the terminal and end the
      // program by itself, without the fault's core dump.
      struct sigaction action {};
      action.sa_handler = on_fault;
      action.sa_flags = SA_ONSTACK;
      sigfillset(&action.sa_mask);
      saved_[signal_number] = sigaction(signal_number, &action, &previous_[signal_number]) == 0;
    }
    handle(SIGTSTP, on_signal);
    handle(SIGCONT, on_signal);
    // A closed output or a printer pipe that goes away must give a write error, not end the run.
    handle(SIGPIPE, SIG_IGN);
  }
  ~signal_handling() {
    for (int signal_number = 1; signal_number < NSIG; signal_number++) {
      if (saved_[signal_number]) {
        sigaction(signal_number, &previous_[signal_number], nullptr);
        saved_[signal_number] = false;
      }
    }
    if (stack_saved_) {
      sigaltstack(&previous_stack_, nullptr);
      stack_saved_ = false;
    }
    for (int& fd : signals.wake_pipe) {
      if (fd >= 0) {
        close(fd);
        fd = -1;
      }
    }
  }
  signal_handling(const signal_handling&) = delete;
  signal_handling& operator=(const signal_handling&) = delete;

 private:
  void handle(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    saved_[signal_number] = sigaction(signal_number, &action, &previous_[signal_number]) == 0;
  }

  struct sigaction previous_[NSIG] = {};
  bool saved_[NSIG] = {};
  stack_t previous_stack_{};
  bool stack_saved_ = false;
};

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

int run_on_system_terminal(terminal_program& program, void (*undo_at_once)()) {
  signals.undo_at_once = undo_at_once;
  open_missing_standard_streams();
  int status;
  {
    // Made before the terminal and gone after it: the terminal is put back while the handlers
    // are still there.
    signal_handling handling;
    terminal_console con;
    con.enter_raw_mode();
    status = program.run(con);
  }
  int signal_number = signals.ending_signal;
  if (signal_number != 0 && signal_number != SIGINT) {
    // End the way such a signal ends a program, now that the terminal is as it was.
    signal(signal_number, SIG_DFL);
    raise(signal_number);
  }
  return status;
}
