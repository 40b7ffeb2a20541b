// The console on Windows: the Windows console when standard input and output are one, or
// whatever they are otherwise (a pipe, a file).
//
// Output goes through the console's wide-character calls: each code page 437 byte becomes the
// Unicode character it shows as, so the user's console code page (850 on Finnish Windows) is
// neither needed nor changed. CR, LF, BS and BEL act as on the POSIX terminal; every other
// control byte shows as its glyph. Screen text is collected and written at once before the
// program waits for a key or for anything slow.
//
// Keys come as the console's key events and are turned into DOS getch codes: 0 and the same
// scan codes as on POSIX for the cursor and function keys. Ctrl-C, Ctrl-Break and closing the
// window reach a handler that runs on a thread of its own: it only sets an event, which the
// key reader waits on beside the input; the ending itself happens on the main thread.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "console/terminal/key_decoder.h"
#include "console/terminal/key_queue.h"
#include "console/terminal/screen_buffer.h"
#include "console/terminal/system_terminal.h"
#include "console/terminal/virtual_keys_win32.h"
#include "text/cp437.h"

namespace {

const int EXIT_INTERRUPTED = 130;
const int EXIT_WINDOW_CLOSED = 129;  // as SIGHUP ends a POSIX program
const int EXIT_NO_CONTROL = 1;       // the console's control events cannot be waited for
const DWORD POLL_MS = 10;

// What the control handler shares with the main thread, and therefore process-wide: the event
// it sets, the status the run ends with, and the main thread, whose read of a pipe it cuts
// short. control_handling sets it up for the run and takes it down at the end. Beside them
// the console's modes from before the run (null handles where it is no console or the modes
// are not changed), which a fault or an abort puts back itself.
struct control_state {
  HANDLE ending_event;
  volatile LONG ending_status;
  HANDLE main_thread;
  HANDLE console_input;
  DWORD input_mode;
  HANDLE console_output;
  DWORD output_mode;
  // What an end at once undoes besides the console (the storage's file being replaced), set
  // before any handler.
  void (*undo_at_once)();
};
control_state signals{nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr};

void undo_at_once() {
  if (signals.undo_at_once != nullptr) {
    signals.undo_at_once();
  }
}

// A fault or an abort ends the program where it is: the console's modes go back and the
// temporary file of a file being replaced goes, before Windows or the C library ends it as it
// would have.
void put_back_at_once() {
  if (signals.console_input != nullptr) {
    SetConsoleMode(signals.console_input, signals.input_mode);
  }
  if (signals.console_output != nullptr) {
    SetConsoleMode(signals.console_output, signals.output_mode);
  }
  undo_at_once();
}

LONG WINAPI on_fault(EXCEPTION_POINTERS*) {
  put_back_at_once();
  return EXCEPTION_CONTINUE_SEARCH;
}

void on_abort(int signal_number) {
  put_back_at_once();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// A system call that failed, told on the standard error stream with the system's error number.
void tell_failure(const char* call) {
  char message[128];
  snprintf(message, sizeof message, "kunnat: %s ei onnistunut (virhe %lu)\r\n", call,
           static_cast<unsigned long>(GetLastError()));
  fputs(message, stderr);
  fflush(stderr);
}

void end_on_main_thread(LONG status) {
  InterlockedCompareExchange(&signals.ending_status, status, 0);
  SetEvent(signals.ending_event);
  if (signals.main_thread != nullptr) {
    CancelSynchronousIo(signals.main_thread);
  }
}

BOOL WINAPI on_control(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      end_on_main_thread(EXIT_INTERRUPTED);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      end_on_main_thread(EXIT_WINDOW_CLOSED);
      // A report file being written stays as it was: its new contents go with the process.
      undo_at_once();
      // Windows ends the process when this returns: give the main thread the time to put the
      // console back first. It ends the process before this sleep is over.
      Sleep(4000);
      return TRUE;
    default:
      return FALSE;
  }
}

// The key code of an ordinary key by its virtual key and character, or -1 for none (a
// modifier alone, say).
int key_by_character(WORD key, wchar_t character) {
  switch (key) {
    case VK_RETURN:
      return KEY_ENTER;
    case VK_BACK:
      return KEY_BACKSPACE;
    case VK_TAB:
      return KEY_TAB;
    case VK_ESCAPE:
      return KEY_ESC;  // the console tells Esc from sequences: no waiting
    default:
      break;
  }
  if (character == 0) {
    return -1;
  }
  if (character < 0x80) {
    return character;
  }
  return static_cast<unsigned char>(cp437_from_unicode(character));
}

// The console; a report on con is shown through it.
class windows_console final : public system_terminal {
 public:
  windows_console() {
    input_ = GetStdHandle(STD_INPUT_HANDLE);
    output_ = GetStdHandle(STD_OUTPUT_HANDLE);
    console_input_ = GetConsoleMode(input_, &saved_input_mode_) != 0;
    console_output_ = GetConsoleMode(output_, &saved_output_mode_) != 0;
    input_is_pipe_ = !console_input_ && GetFileType(input_) == FILE_TYPE_PIPE;
    escape_wait_ms_ = key_decoder::escape_wait_ms(getenv("ESCDELAY"));
  }
  ~windows_console() override {
    flush();
    leave_console_modes();
  }

  void enter_console_modes() {
    signals.input_mode = saved_input_mode_;
    signals.output_mode = saved_output_mode_;
    signals.console_input = console_input_ ? input_ : nullptr;
    signals.console_output = console_output_ ? output_ : nullptr;
    if (console_input_) {
      DWORD mode = saved_input_mode_ | ENABLE_PROCESSED_INPUT | ENABLE_EXTENDED_FLAGS;
      mode &= ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT |
                                  ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
      // Keys would echo and wait for Enter: the user is told why.
      if (!SetConsoleMode(input_, mode)) {
        tell_failure("SetConsoleMode");
      }
    }
    if (console_output_) {
      // With virtual-terminal processing a bare LF can move down without returning to the left
      // edge, and an update is one write; without it each LF is placed by hand.
      DWORD mode = saved_output_mode_ | ENABLE_PROCESSED_OUTPUT;
      virtual_terminal_ = SetConsoleMode(output_, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                                                      DISABLE_NEWLINE_AUTO_RETURN) != 0;
      if (!virtual_terminal_ && !SetConsoleMode(output_, mode)) {
        tell_failure("SetConsoleMode");
      }
    }
  }

  void leave_console_modes() {
    signals.console_input = nullptr;
    signals.console_output = nullptr;
    if (console_input_ && !SetConsoleMode(input_, saved_input_mode_)) {
      tell_failure("SetConsoleMode");
    }
    if (console_output_ && !SetConsoleMode(output_, saved_output_mode_)) {
      tell_failure("SetConsoleMode");
    }
  }

  void select_text_mode() override {}  // the console window stays as the user has it

  void clear_screen() override {
    flush();
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!console_output_ || !GetConsoleScreenBufferInfo(output_, &info)) {
      queue_text("\r\n", 2, text_origin::program);
      return;
    }
    SMALL_RECT window = info.srWindow;
    DWORD width = static_cast<DWORD>(window.Right - window.Left + 1);
    for (SHORT row = window.Top; row <= window.Bottom; row++) {
      COORD start{window.Left, row};
      DWORD done;
      FillConsoleOutputCharacterW(output_, L' ', width, start, &done);
      FillConsoleOutputAttribute(output_, info.wAttributes, width, start, &done);
    }
    SetConsoleCursorPosition(output_, COORD{window.Left, window.Top});
  }

  void write(const char* bytes, size_t length) override {
    queue_text(bytes, length, text_origin::program);
  }

  void write_error(const char* text) override {
    flush();
    fputs(text, stderr);
    fflush(stderr);
  }

  int next_key() override {
    flush();
    for (;;) {
      act_on_control();
      if (!keys_.empty()) {
        return keys_.pop();
      }
      if (input_ended_) {
        return -1;
      }
      if (console_input_) {
        wait_for_console_keys();
      } else {
        read_stream_input(true);
      }
    }
  }

  bool key_waiting() override {
    flush();
    act_on_control();
    if (keys_.empty() && !input_ended_) {
      if (console_input_) {
        DWORD events = 0;
        while (keys_.empty() && GetNumberOfConsoleInputEvents(input_, &events) && events > 0) {
          read_console_events();
        }
      } else {
        read_stream_input(false);
      }
    }
    return !keys_.empty();
  }

  bool is_utf8() override { return GetConsoleOutputCP() == CP_UTF8; }

  void start_tone(int) override { queue_text("\a", 1, text_origin::program); }
  void stop_tone() override {}

  void delay(int milliseconds) override {
    flush();
    Sleep(static_cast<DWORD>(milliseconds));
  }

  void flush_screen() override { flush(); }

  // A report on con joins the screen; from the data files, so only CR and LF act in it.
  bool show_report(const char* bytes, size_t length, FILE*) override {
    queue_text(bytes, length, text_origin::report);
    flush();
    return true;
  }

 private:
  static constexpr size_t OUTPUT_CAPACITY = 4096;

  void queue_text(const char* bytes, size_t length, text_origin origin) {
    for (size_t i = 0; i < length; i++) {
      unsigned char byte = static_cast<unsigned char>(bytes[i]);
      screen_.put(acts_on_screen(byte, origin) ? static_cast<wchar_t>(byte)
                                               : static_cast<wchar_t>(cp437_unicode[byte]));
    }
  }

  void flush() { screen_.flush(); }

  static bool write_out(void* context, const wchar_t* text, size_t length) {
    auto& con = *static_cast<windows_console*>(context);
    if (con.console_output_) {
      con.write_to_console(text, length);
    } else {
      con.write_utf8(text, length);
    }
    return true;
  }

  // A bare LF moves the cursor one line down in the same column, as on DOS: the console's own
  // LF would also return it to the left edge.
  void write_to_console(const wchar_t* text, size_t length) {
    if (virtual_terminal_) {
      DWORD written;
      WriteConsoleW(output_, text, static_cast<DWORD>(length), &written, nullptr);
      return;
    }
    size_t start = 0;
    for (size_t i = 0; i <= length; i++) {
      if (i < length && text[i] != L'\n') {
        continue;
      }
      DWORD written;
      if (i > start) {
        WriteConsoleW(output_, text + start, static_cast<DWORD>(i - start), &written, nullptr);
      }
      if (i < length) {
        CONSOLE_SCREEN_BUFFER_INFO info;
        bool known = GetConsoleScreenBufferInfo(output_, &info) != 0;
        WriteConsoleW(output_, L"\n", 1, &written, nullptr);
        CONSOLE_SCREEN_BUFFER_INFO after;
        if (known && GetConsoleScreenBufferInfo(output_, &after)) {
          SetConsoleCursorPosition(output_,
                                   COORD{info.dwCursorPosition.X, after.dwCursorPosition.Y});
        }
      }
      start = i + 1;
    }
  }

  void write_utf8(const wchar_t* text, size_t length) {
    char bytes[OUTPUT_CAPACITY * 3];
    size_t used = 0;
    for (size_t i = 0; i < length; i++) {
      used += utf8_encode(static_cast<uint32_t>(text[i]), bytes + used);
    }
    const char* next = bytes;
    while (used > 0) {
      DWORD written = 0;
      if (!WriteFile(output_, next, static_cast<DWORD>(used), &written, nullptr) || written == 0) {
        return;  // output closed or gone: the program goes on without a screen
      }
      next += written;
      used -= written;
    }
  }

  void act_on_control() {
    if (WaitForSingleObject(signals.ending_event, 0) == WAIT_OBJECT_0) {
      throw run_ended{static_cast<int>(signals.ending_status)};
    }
  }

  void wait_for_console_keys() {
    HANDLE handles[2] = {input_, signals.ending_event};
    DWORD ready = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (ready == WAIT_OBJECT_0) {
      read_console_events();
    } else if (ready != WAIT_OBJECT_0 + 1) {
      input_ended_ = true;  // the console is gone
    }
  }

  // Key-down events become keys, as often as they repeat; key-up, modifier, mouse, focus,
  // menu and size events are passed over.
  void read_console_events() {
    INPUT_RECORD records[32];
    DWORD count = 0;
    if (!ReadConsoleInputW(input_, records, 32, &count)) {
      input_ended_ = true;
      return;
    }
    for (DWORD i = 0; i < count; i++) {
      if (records[i].EventType != KEY_EVENT || !records[i].Event.KeyEvent.bKeyDown) {
        continue;
      }
      const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
      int scan = scan_by_virtual_key(key.wVirtualKeyCode);
      int code = scan >= 0 ? -1 : key_by_character(key.wVirtualKeyCode, key.uChar.UnicodeChar);
      for (WORD repeat = 0; repeat < (key.wRepeatCount > 0 ? key.wRepeatCount : 1); repeat++) {
        // An extended key takes two places, both or neither.
        if (scan >= 0 && keys_.size() <= key_queue::CAPACITY - 2) {
          keys_.push(KEY_EXTENDED);
          keys_.push(scan);
        } else if (code >= 0) {
          keys_.push(code);
        }
      }
    }
  }

  // How many bytes a pipe holds now; 1 for a file, which never keeps a reader waiting.
  DWORD bytes_available() {
    if (!input_is_pipe_) {
      return 1;
    }
    DWORD available = 0;
    if (!PeekNamedPipe(input_, nullptr, 0, nullptr, &available, nullptr)) {
      return 1;  // a broken pipe: the read reports the end
    }
    return available;
  }

  // Bytes from a pipe or a file go through the key decoder, as on POSIX: an Esc with nothing
  // after it within the decoder's time is a key of its own.
  void read_stream_input(bool wait) {
    // A pipe whose writer has gone may still say it is empty: a plain wait reads (and sees
    // its end) at once; only the wait inside an escape sequence needs to be timed.
    if (decoder_.awaiting_sequence()) {
      if (!wait_for_bytes(static_cast<DWORD>(escape_wait_ms_))) {
        if (WaitForSingleObject(signals.ending_event, 0) != WAIT_OBJECT_0) {
          decoder_.timed_out();
          drain_decoder();
        }
        return;
      }
    } else if (!wait && bytes_available() == 0) {
      return;
    }
    unsigned char bytes[256];
    DWORD read = 0;
    if (!ReadFile(input_, bytes, sizeof bytes, &read, nullptr) || read == 0) {
      if (WaitForSingleObject(signals.ending_event, 0) == WAIT_OBJECT_0) {
        return;  // the read was cut short by Ctrl-C
      }
      input_ended_ = true;
      decoder_.end_of_input();
      drain_decoder();
      return;
    }
    for (DWORD i = 0; i < read; i++) {
      decoder_.feed(bytes[i]);
      drain_decoder();
    }
  }

  // Whether bytes arrive within milliseconds; false too when Ctrl-C came first. In short steps
  // so that Ctrl-C is seen.
  bool wait_for_bytes(DWORD milliseconds) {
    for (DWORD waited = 0; bytes_available() == 0; waited += POLL_MS) {
      if (waited >= milliseconds ||
          WaitForSingleObject(signals.ending_event, POLL_MS) == WAIT_OBJECT_0) {
        return false;
      }
    }
    return true;
  }

  void drain_decoder() {
    while (decoder_.has_key()) {
      keys_.push(decoder_.take_key());
    }
  }

  HANDLE input_ = nullptr;
  HANDLE output_ = nullptr;
  bool console_input_ = false;
  bool console_output_ = false;
  bool virtual_terminal_ = false;  // the output console takes one write per update
  bool input_is_pipe_ = false;
  DWORD saved_input_mode_ = 0;
  DWORD saved_output_mode_ = 0;
  screen_buffer<wchar_t, OUTPUT_CAPACITY> screen_{write_out, this};
  key_decoder decoder_;
  key_queue keys_;
  bool input_ended_ = false;
  int escape_wait_ms_ = key_decoder::ESCAPE_WAIT_MS;
};

// The control handler for one run: installed when it is made, and when it goes, removed and
// the handles it used closed.
class control_handling {
 public:
  control_handling() {
    signals.ending_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (signals.ending_event == nullptr) {
      tell_failure("CreateEventW");
      return;
    }
    // Without it a read of a pipe is not cut short by Ctrl-C: the run still ends at the next key.
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(),
                         &signals.main_thread, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
      tell_failure("DuplicateHandle");
      signals.main_thread = nullptr;
    }
    // Without it Ctrl-C ends the program at once, the console's modes as the program left them.
    installed_ = SetConsoleCtrlHandler(on_control, TRUE) != 0;
    if (!installed_) {
      tell_failure("SetConsoleCtrlHandler");
    }
    previous_filter_ = SetUnhandledExceptionFilter(on_fault);
    previous_abort_ = signal(SIGABRT, on_abort);
  }
  ~control_handling() {
    SetUnhandledExceptionFilter(previous_filter_);
    if (previous_abort_ != SIG_ERR) {
      signal(SIGABRT, previous_abort_);
    }
    if (installed_) {
      SetConsoleCtrlHandler(on_control, FALSE);
    }
    for (HANDLE* handle : {&signals.main_thread, &signals.ending_event}) {
      if (*handle != nullptr) {
        CloseHandle(*handle);
        *handle = nullptr;
      }
    }
  }
  control_handling(const control_handling&) = delete;
  control_handling& operator=(const control_handling&) = delete;

  // The key reader cannot wait without the event.
  bool ready() const { return signals.ending_event != nullptr; }

 private:
  bool installed_ = false;
  LPTOP_LEVEL_EXCEPTION_FILTER previous_filter_ = nullptr;
  void (*previous_abort_)(int) = SIG_ERR;
};

}  // namespace

int run_on_system_terminal(terminal_program& program, void (*undo_at_once)()) {
  signals.undo_at_once = undo_at_once;
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  control_handling handling;
  if (!handling.ready()) {
    return EXIT_NO_CONTROL;
  }
  windows_console con;
  con.enter_console_modes();
  return program.run(con);
}
