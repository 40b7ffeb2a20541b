#include "dialogue/report_viewer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "dialogue/destination.h"
#include "dialogue/feedback.h"
#include "text/ascii.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace {

// The 80x25 screen that the program has always assumed, less one line, so that a terminal of
// 24 lines shows it whole: the report's lines, a status line and a key line.
const int REPORT_ROWS = 22;
// As the reports' own lines: an 80th column would wrap on a console that wraps at once.
const int LINE_WIDTH = 79;
const int MESSAGE_CAPACITY = LINE_INPUT_MAX + 48;
const char KEY_LINE[] =
    "\x18\x19 PgUp PgDn/V\x84li Home End  H=hae N=seuraava  K=tulosta T=tiedosto  Esc/X=pois";
static_assert(sizeof KEY_LINE - 1 <= LINE_WIDTH, "the key line fits on the screen");

// One line of the report: where its text is among the report's bytes, without its line end.
struct report_line {
  size_t start;
  size_t length;
};

// The report's lines: CR LF (or LF) ends one, a CR before the line end or a form feed is not
// shown, and a form feed starts the next page on a line of its own, without a glyph.
std::vector<report_line> lines_of(const char* bytes, size_t length) {
  std::vector<report_line> lines;
  size_t start = 0;
  auto end_line = [&](size_t end, bool even_empty) {
    size_t text_end = end;
    if (text_end > start && bytes[text_end - 1] == '\r') {
      text_end--;
    }
    if (even_empty || text_end > start) {
      lines.push_back({start, text_end - start});
    }
    start = end + 1;
  };
  for (size_t i = 0; i < length; i++) {
    if (bytes[i] == '\n') {
      end_line(i, true);
    } else if (bytes[i] == '\f') {
      end_line(i, false);
    }
  }
  if (start < length) {
    end_line(length, false);
  }
  return lines;
}

// Whether text (folded to upper case) stands in the line, letters compared without case.
bool line_holds(const char* line, size_t length, const char* text, size_t text_length) {
  for (size_t at = 0; at + text_length <= length; at++) {
    size_t k = 0;
    while (k < text_length && cp437_upper(line[at + k]) == text[k]) {
      k++;
    }
    if (k == text_length) {
      return true;
    }
  }
  return false;
}

// A text on the screen as it may be shown: at most LINE_WIDTH bytes, none of them a control
// (a report holds the logs' calls and QTHs, and the user's typing).
void show_text(console& con, const char* bytes, size_t length) {
  char shown[LINE_WIDTH + 1];
  size_t n = 0;
  for (; n < length && n < static_cast<size_t>(LINE_WIDTH); n++) {
    shown[n] = bytes[n] == 0 ? '?' : bytes[n];  // make_showable ends at a zero byte
  }
  shown[n] = 0;
  make_showable(shown);
  con.write(shown, n);
}

class report_viewer {
 public:
  report_viewer(console& con, const char* title, const char* bytes, size_t length)
      : con_(con), title_(title), bytes_(bytes), length_(length), lines_(lines_of(bytes, length)) {}

  void run() {
    draw(KEY_LINE);
    for (;;) {
      int key = static_cast<unsigned char>(ascii_upper(static_cast<char>(con_.read_key())));
      message_[0] = 0;
      if (key == KEY_EXTENDED) {
        if (!move(con_.read_key())) {
          beep(con_);
          continue;
        }
      } else if (key == KEY_ESC || key == 'X') {
        return;
      } else if (key == ' ') {
        scroll_to(top_ + REPORT_ROWS);
      } else if (key == 'H') {
        ask_and_find();
      } else if (key == 'N') {
        if (search_[0] == 0) {
          ask_and_find();
        } else {
          find_next();
        }
      } else if (key == 'K') {
        print();
      } else if (key == 'T') {
        write_file();
      } else {
        beep(con_);
        continue;
      }
      draw(KEY_LINE);
    }
  }

 private:
  int line_count() const { return static_cast<int>(lines_.size()); }
  int last_top() const { return line_count() > REPORT_ROWS ? line_count() - REPORT_ROWS : 0; }

  void scroll_to(int top) {
    top_ = top < 0 ? 0 : (top > last_top() ? last_top() : top);
    found_ = -1;  // the next search starts on the screen shown
  }

  // The keys that move through the report; false for another extended key.
  bool move(int scan) {
    switch (scan) {
      case SCAN_UP:
        scroll_to(top_ - 1);
        return true;
      case SCAN_DOWN:
        scroll_to(top_ + 1);
        return true;
      case SCAN_PAGE_UP:
        scroll_to(top_ - REPORT_ROWS);
        return true;
      case SCAN_PAGE_DOWN:
        scroll_to(top_ + REPORT_ROWS);
        return true;
      case SCAN_HOME:
        scroll_to(0);
        return true;
      case SCAN_END:
        scroll_to(last_top());
        return true;
      default:
        return false;
    }
  }

  // The screen drawn whole, with bottom (the key line or a question) on its last line, where
  // the cursor stays: no line end after it, so that a screen of 24 lines does not scroll.
  void draw(const char* bottom) {
    con_.clear_screen();
    for (int row = 0; row < REPORT_ROWS; row++) {
      int index = top_ + row;
      if (index < line_count()) {
        const report_line& line = lines_[static_cast<size_t>(index)];
        show_text(con_, bytes_ + line.start, line.length);
      }
      con_.print("\r\n");
    }
    char status[LINE_WIDTH + MESSAGE_CAPACITY + 64];
    int last = top_ + REPORT_ROWS < line_count() ? top_ + REPORT_ROWS : line_count();
    snprintf(status, sizeof status, "%s: rivit %d-%d/%d%s%s", title_,
             line_count() == 0 ? 0 : top_ + 1, last, line_count(), message_[0] != 0 ? "  " : "",
             message_);
    show_text(con_, status, strlen(status));
    con_.print("\r\n");
    con_.print("%s", bottom);
  }

  void ask_and_find() {
    draw("Hae: ");
    char typed[LINE_INPUT_MAX + 1];
    int length = con_.read_edited_line(typed, LINE_INPUT_MAX);
    if (length < 0) {
      return;  // Esc: the view stays as it was
    }
    if (length > 0) {
      for (int i = 0; i <= length; i++) {
        search_[i] = cp437_upper(typed[i]);
      }
    }
    if (search_[0] != 0) {
      find_next();  // Enter alone looks for the same text again
    }
  }

  // The next line that holds the text, after the last one found or from the top of the
  // screen, round past the end to the start.
  void find_next() {
    size_t text_length = strlen(search_);
    int from = found_ >= 0 ? found_ + 1 : top_;
    for (int step = 0; step < line_count(); step++) {
      int index = (from + step) % line_count();
      const report_line& line = lines_[static_cast<size_t>(index)];
      if (line_holds(bytes_ + line.start, line.length, search_, text_length)) {
        scroll_to(index);
        found_ = index;
        snprintf(message_, sizeof message_, "l\x94ytyi rivilt\x84 %d", index + 1);
        return;
      }
    }
    copy_bounded(message_, sizeof message_, "Ei l\x94ytynyt");
  }

  // The report as the printer has always had it: code page 437 with CR LF and form feeds.
  void print() {
    draw("");
    FILE* out = open_destination(con_, PRINTER_NAME, title_);
    if (out != nullptr && deliver(out, bytes_, length_)) {
      copy_bounded(message_, sizeof message_, "Raportti meni kirjoittimelle");
    }
  }

  // A file in UTF-8 with the system's line ends, for today's editors; a device takes the report
  // as the printer does, and con is the screen, which already shows it.
  void write_file() {
    draw("");
    char name[LINE_INPUT_MAX + 1];
    if (!ask_file_name(con_, name) || con_.is_screen(name)) {
      return;
    }
    bool device = con_.is_device(name);
    FILE* out = open_destination(con_, name, title_);
    if (out == nullptr) {
      return;
    }
    bool delivered;
    if (device) {
      delivered = deliver(out, bytes_, length_);
    } else {
      std::string text = utf8_text_of_cp437(bytes_, length_, con_.text_line_end());
      delivered = deliver(out, text.data(), text.size());
    }
    if (delivered) {
      snprintf(message_, sizeof message_,
               device ? "Raportti meni laitteelle %s" : "Raportti on tiedostossa %s", name);
    }
  }

  // Writes and closes the destination; a report that did not get there whole is told.
  bool deliver(FILE* out, const char* bytes, size_t length) {
    bool failed = fwrite(bytes, 1, length, out) != length || ferror(out) != 0;
    if (con_.close_output(out) != 0) {
      failed = true;
    }
    if (failed) {
      copy_bounded(message_, sizeof message_, "Raportin kirjoittaminen ei onnistunut!");
    }
    return !failed;
  }

  console& con_;
  const char* title_;
  const char* bytes_;
  size_t length_;
  std::vector<report_line> lines_;
  int top_ = 0;                           // the report's line on the screen's first row
  int found_ = -1;                        // the line last found, while the screen shows it
  char search_[LINE_INPUT_MAX + 1] = {};  // in upper case
  char message_[MESSAGE_CAPACITY] = {};   // what the last key did, on the status line
};

}  // namespace

void view_report(console& con, const char* title, const char* bytes, size_t length) {
  report_viewer viewer(con, title, bytes, length);
  viewer.run();
}
