// The program's terminal: an 80x25 text screen, the keyboard, a tone and a delay. The system's
// is in the platform files; tests use one with scripted keys and a captured screen.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "console/limits.h"

// The compiler's check of printf formats, where it has one.
#if defined(__GNUC__)
#define KUNNAT_PRINTF_FORMAT(format_index, first_argument) \
  __attribute__((format(printf, format_index, first_argument)))
#else
#define KUNNAT_PRINTF_FORMAT(format_index, first_argument)
#endif

// Key codes as DOS getch delivers them; an extended key arrives as 0, then its scan code.
constexpr int KEY_EXTENDED = 0;
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_TAB = 9;
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESC = 27;
constexpr int KEY_ERASE_LINE = 21;  // Ctrl-U

constexpr int SCAN_HOME = 0x47;
constexpr int SCAN_UP = 0x48;
constexpr int SCAN_PAGE_UP = 0x49;
constexpr int SCAN_LEFT = 0x4B;
constexpr int SCAN_RIGHT = 0x4D;
constexpr int SCAN_END = 0x4F;
constexpr int SCAN_DOWN = 0x50;
constexpr int SCAN_PAGE_DOWN = 0x51;
constexpr int SCAN_INSERT = 0x52;
constexpr int SCAN_DELETE = 0x53;
constexpr int SCAN_F1 = 0x3B;  // F1..F10 are 0x3B..0x44
constexpr int SCAN_F11 = 0x85;
constexpr int SCAN_F12 = 0x86;

class terminal {
 public:
  virtual ~terminal() = default;

  // Text mode 3, 80x25 colour.
  virtual void select_text_mode() = 0;
  virtual void clear_screen() = 0;
  // Code page 437 bytes, written as they stand: the caller writes its own CR LF.
  virtual void write(const char* bytes, size_t length) = 0;
  // The next key without echo, or -1 once the keyboard can deliver nothing more. Waiting for a
  // key is where a signal that ends the program (Ctrl-C, SIGTERM, ...) takes effect: then this
  // does not return, and the run ends with the terminal put back as it was.
  virtual int next_key() = 0;
  // Whether a key can be read without waiting; may end the run on a signal, as next_key.
  virtual bool key_waiting() = 0;

  // Text on the standard error stream, after everything written to the screen so far.
  virtual void write_error(const char* text) = 0;

  // Whether the terminal's text is UTF-8: a file that the user edits beside the program is then
  // best written so.
  virtual bool is_utf8() { return false; }

  virtual void start_tone(int hertz) = 0;
  virtual void stop_tone() = 0;
  virtual void delay(int milliseconds) = 0;

  // The next key without echo; Esc once the input has ended, so every prompt then gives up.
  int read_key();

  // Formatted output through a fixed buffer; longer results are cut.
  void print(const char* format, ...) KUNNAT_PRINTF_FORMAT(2, 3);
  void print_list(const char* format, va_list arguments);

  // An edited line of at most max characters, echoed as it is typed. Backspace and Left erase
  // the last character, Ctrl-U the whole line; other control keys are passed over. Returns its
  // length once Enter ends it, or -1 when Esc or the end of the input gives it up (neither is
  // echoed).
  int read_edited_line(char* buffer, int max);
};
