// The viewer of W and A on the scripted console: what its keys do, what it shows, and where
// its K and T send the report.
#include "dialogue/report_viewer.h"

#include <gtest/gtest.h>

#include <string>

#include "scripted_console.h"
#include "support.h"

namespace {

// The bytes above 0x7F here are letters of the DOS code page, in which \x84 is ä; the expected
// screens are compared byte for byte, so they must not be turned into UTF-8.
const std::string WAIT = "N\x84pp\x84\x84 jotain ...";
const std::string BEEP = "<tone 680><delay 50><stop>";
const std::string KEY_LINE =
    "\x18\x19 PgUp PgDn/V\x84li Home End  H=hae N=seuraava  K=tulosta T=tiedosto  Esc/X=pois";
// An extended key comes as two characters, a zero and then its scan code. The length is given
// because a string made from the bare literal would end at that zero and be empty.
const std::string UP = std::string("\0\x48", 2);
const std::string DOWN = std::string("\0\x50", 2);
const std::string PAGE_UP = std::string("\0\x49", 2);
const std::string PAGE_DOWN = std::string("\0\x51", 2);
const std::string HOME = std::string("\0\x47", 2);
const std::string END = std::string("\0\x4F", 2);

// Fifty lines in two pages, as a report ends a page: CR LF, then a form feed.
std::string two_pages() {
  std::string report;
  for (int line = 1; line <= 50; line++) {
    report += "rivi " + std::to_string(line) + "\r\n";
    if (line == 25 || line == 50) {
      report += "\f";
    }
  }
  return report;
}

// The screen the viewer drew last.
std::string last_screen(const std::string& screen) {
  size_t at = screen.rfind("<clear>");
  // Checked before the 7, the length of "<clear>", is added: npos + 7 would wrap round to a small
  // index and return a wrong piece of the screen.
  return at == std::string::npos ? "" : screen.substr(at + 7);
}

// Its rows, split at CR LF (the key line, last, has none).
std::vector<std::string> rows_of(const std::string& screen) {
  std::vector<std::string> rows;
  size_t start = 0;
  // The search goes on from start, which stands past the CR LF just found, so two in a row give an
  // empty row between them.
  for (size_t at = screen.find("\r\n"); at != std::string::npos; at = screen.find("\r\n", start)) {
    rows.push_back(screen.substr(start, at - start));
    start = at + 2;
  }
  // What follows the last CR LF is a row even when empty, so a full screen with its 23 line ends
  // gives 24 rows: 0 to 21 are text, 22 the status line and 23 the key line.
  rows.push_back(screen.substr(start));
  return rows;
}

// Runs the viewer over the keys and gives the status line of the last screen drawn. A screen of
// another height comes back as its row count, so a failed comparison shows it instead of an index
// running past the end.
std::string status_after(const std::string& report, const std::string& keys) {
  scripted_console con;
  con.type(keys);
  view_report(con, "Raportti", report.data(), report.size());
  std::vector<std::string> rows = rows_of(last_screen(con.screen));
  return rows.size() == 24 ? rows[22] : "(" + std::to_string(rows.size()) + " rows)";
}

TEST(ReportViewer, KeysMoveThroughTheReportAndFindInIt) {
  struct key_case {
    const char* what;
    std::string keys;
    std::string status;
  };
  const key_case cases[] = {
      {"the start", "", "Raportti: rivit 1-22/50"},
      {"Down", DOWN, "Raportti: rivit 2-23/50"},
      {"Up at the top", UP, "Raportti: rivit 1-22/50"},
      {"Down, Down, Up", DOWN + DOWN + UP, "Raportti: rivit 2-23/50"},
      {"PgDn", PAGE_DOWN, "Raportti: rivit 23-44/50"},
      {"Space", " ", "Raportti: rivit 23-44/50"},
      {"PgDn past the end", PAGE_DOWN + " " + PAGE_DOWN, "Raportti: rivit 29-50/50"},
      {"End", END, "Raportti: rivit 29-50/50"},
      {"Down at the end", END + DOWN, "Raportti: rivit 29-50/50"},
      {"End, PgUp", END + PAGE_UP, "Raportti: rivit 7-28/50"},
      {"PgUp past the start", DOWN + PAGE_UP, "Raportti: rivit 1-22/50"},
      {"End, Home", END + HOME, "Raportti: rivit 1-22/50"},
      {"a wrong key beeps and moves nothing", DOWN + "q" + std::string("\0\x4B", 2),
       "Raportti: rivit 2-23/50"},
      {"H finds a line, at the top", "hrivi 7\r",
       "Raportti: rivit 7-28/50  l\x94ytyi rivilt\x84 7"},
      {"found without regard to case", "hRIVI 7\r",
       "Raportti: rivit 7-28/50  l\x94ytyi rivilt\x84 7"},
      {"N finds the next one, the screen at the end", "hrivi 3\rn",
       "Raportti: rivit 29-50/50  l\x94ytyi rivilt\x84 30"},
      {"H with Enter alone finds the next one", "hrivi 3\rh\r",
       "Raportti: rivit 29-50/50  l\x94ytyi rivilt\x84 30"},
      {"the search goes round to the start", "hrivi 5\rnn",
       "Raportti: rivit 5-26/50  l\x94ytyi rivilt\x84 5"},
      {"from the screen shown", PAGE_DOWN + "hrivi 4\r",
       "Raportti: rivit 29-50/50  l\x94ytyi rivilt\x84 40"},
      {"nothing found", "hrivi 51\r", "Raportti: rivit 1-22/50  Ei l\x94ytynyt"},
      {"N before any search asks for the text", "nrivi 9\r",
       "Raportti: rivit 9-30/50  l\x94ytyi rivilt\x84 9"},
      {"Esc gives the search up", DOWN + "hrivi 9\x1b", "Raportti: rivit 2-23/50"},
      {"a message goes with the next key", "hrivi 51\r" + DOWN, "Raportti: rivit 2-23/50"},
  };
  for (const key_case& c : cases) {
    // The added x leaves without drawing again, so the status read is the one that the case's own
    // keys left.
    EXPECT_EQ(status_after(two_pages(), c.keys + "x"), c.status) << c.what;
  }
}

TEST(ReportViewer, EscXOrTheEndOfInputLeaveAndAWrongKeyOnlyBeeps) {
  const std::string report = two_pages();
  // The empty string stands for input that ends before a key is typed.
  for (const char* keys : {"\x1b", "x", "X", ""}) {
    scripted_console con;
    con.type(keys);
    view_report(con, "Raportti", report.data(), report.size());
    // The search starts at 1 to pass over the <clear> of the first drawing, at 0; another one
    // would mean that the leaving key drew the screen again.
    EXPECT_EQ(con.screen.find("<clear>", 1), std::string::npos) << keys << ": drawn once";
    if (keys[0] != 0) {
      // Typed only after the viewer has returned, so reading it back shows that the viewer left no
      // key of its own in the queue.
      con.type("k");
      EXPECT_EQ(con.read_key(), 'k') << keys << ": the key after it is the menu's";
    }
  }
  scripted_console con;
  con.type("q");
  view_report(con, "Raportti", report.data(), report.size());
  // The beep comes straight after the key line, with no drawing between: a wrong key leaves the
  // screen as it is.
  EXPECT_EQ(con.screen.substr(con.screen.size() - KEY_LINE.size() - BEEP.size()), KEY_LINE + BEEP);
}

TEST(ReportViewer, TheScreenIsTwentyTwoLinesAStatusLineAndTheKeyLine) {
  scripted_console con;
  const std::string report = "Ensimm\x84inen\r\n\r\nKolmas\r\n\f";
  view_report(con, "Workkimistiedot", report.data(), report.size());
  // Three lines of report and 19 empty ones fill the 22 rows, which keeps the status line in its
  // place under a short report.
  EXPECT_EQ(con.screen, "<clear>Ensimm\x84inen\r\n\r\nKolmas\r\n" + repeat("\r\n", 19) +
                            "Workkimistiedot: rivit 1-3/3\r\n" + KEY_LINE);
  EXPECT_LE(KEY_LINE.size(), 79u);
}

TEST(ReportViewer, APageBreakShowsNoGlyphAndNoControlReachesTheScreen) {
  struct line_case {
    const char* what;
    std::string report;
    std::vector<std::string> lines;
  };
  // CR counts as part of a line end before LF or a form feed, and elsewhere shows as a question
  // mark like other controls. The log case has a zero byte inside, hence its length of 14; its ESC
  // gives one question mark, and the four controls after J give four.
  const line_case cases[] = {
      {"pages one after another", "a\r\n\fb\r\n\f", {"a", "b"}},
      {"a form feed inside a line ends it", "a\fb\r\n", {"a", "b"}},
      {"a CR before the form feed", "a\r\fb", {"a", "b"}},
      {"LF alone ends a line too", "a\nb\n", {"a", "b"}},
      {"empty lines stay", "a\r\n\r\n\r\nb\r\n", {"a", "", "", "b"}},
      {"a control from a log", std::string("OH2\x1b[2J\a\b\x7f\0X\r\n", 14), {"OH2?[2J????X"}},
      {"a lone CR shows as none", "a\rb\r\n", {"a?b"}},
      {"a line beyond 79 columns is cut", repeat('x', 85) + "\r\n", {repeat('x', 79)}},
  };
  for (const line_case& c : cases) {
    scripted_console con;
    view_report(con, "R", c.report.data(), c.report.size());
    std::vector<std::string> rows = rows_of(last_screen(con.screen));
    // ASSERT, not EXPECT, since the rows are indexed below and a shorter screen would be read past
    // its end.
    ASSERT_EQ(rows.size(), 24u) << c.what;
    for (size_t i = 0; i < 22; i++) {
      EXPECT_EQ(rows[i], i < c.lines.size() ? c.lines[i] : "") << c.what << " row " << i;
    }
    // The total counts lines and not form feeds: "a\r\n\fb\r\n\f" is 1-2/2.
    EXPECT_EQ(rows[22],
              "R: rivit 1-" + std::to_string(c.lines.size()) + "/" + std::to_string(c.lines.size()))
        << c.what;
  }
}

TEST(ReportViewer, TheSearchFoldsFinnishLetters) {
  const std::string report = "Espoo\r\nH\x84meenlinna\r\n\x8E\x84nekoski\r\n";
  EXPECT_EQ(status_after(report,
                         "hH\x8E"
                         "MEEN\rx"),
            "Raportti: rivit 1-3/3  l\x94ytyi rivilt\x84 2");
  EXPECT_EQ(status_after(report, "h\x84\x84N\rx"), "Raportti: rivit 1-3/3  l\x94ytyi rivilt\x84 3");
}

TEST(ReportViewer, KPrintsTheBytesAsTheyStand) {
  const std::string report = "\x84\xC9\xCD\r\nB\r\n\f";
  scripted_console con;
  con.type("kx");
  view_report(con, "Workkimistiedot", report.data(), report.size());
  EXPECT_EQ(con.opened, std::vector<std::string>{"prn"});
  // The printer gets the code page bytes, CR LF and form feed unchanged, unlike the file that T
  // writes.
  EXPECT_EQ(con.outputs["prn"], report);
  EXPECT_EQ(rows_of(last_screen(con.screen))[22],
            "Workkimistiedot: rivit 1-2/2  Raportti meni kirjoittimelle");

  scripted_console missing;
  missing.unopenable["prn"] = true;
  // The space answers the wait after the error message; x then leaves from the redrawn screen,
  // whose status line carries no message.
  missing.type("k x");
  view_report(missing, "Workkimistiedot", report.data(), report.size());
  EXPECT_NE(missing.screen.find("Kirjoitin on kateissa!\r\n" + WAIT), std::string::npos);
  EXPECT_EQ(rows_of(last_screen(missing.screen))[22], "Workkimistiedot: rivit 1-2/2");
}

// The line ends of text files on POSIX and on Windows, whichever the tests run on.
class lf_console : public scripted_console {
 public:
  const char* text_line_end() const override { return "\n"; }
};
class crlf_console : public scripted_console {
 public:
  const char* text_line_end() const override { return "\r\n"; }
};

TEST(ReportViewer, TWritesUtf8WithTheSystemsLineEnds) {
  // \x84, \xC9 and \xCD are ä, ╔ and ═, which take two, three and three bytes in UTF-8. A form
  // feed stays as it is and gets no line end of its own.
  const std::string report = "M\x84\xC9\xCD\r\nB\r\n\fC\r\n\f";
  {
    lf_console con;
    con.type("tW.TXT\rx");
    view_report(con, "Workkimistiedot", report.data(), report.size());
    EXPECT_EQ(con.outputs["W.TXT"], "M\xC3\xA4\xE2\x95\x94\xE2\x95\x90\nB\n\fC\n\f");
    // The question stands right under the status line, with no key line between, and the <clear>
    // after the name is the viewer drawing its screen again.
    EXPECT_NE(con.screen.find("\r\nWorkkimistiedot: rivit 1-3/3\r\n"
                              "Anna tiedostolle nimi: W.TXT\r\n<clear>"),
              std::string::npos)
        << con.screen;
    EXPECT_EQ(rows_of(last_screen(con.screen))[22],
              "Workkimistiedot: rivit 1-3/3  Raportti on tiedostossa W.TXT");
  }
  {
    crlf_console con;
    con.type("tW.TXT\rx");
    view_report(con, "Workkimistiedot", report.data(), report.size());
    // CR LF in the report is replaced as a whole; putting the system's line end in place of LF
    // alone would give CR CR LF here.
    EXPECT_EQ(con.outputs["W.TXT"], "M\xC3\xA4\xE2\x95\x94\xE2\x95\x90\r\nB\r\n\fC\r\n\f");
  }
}

TEST(ReportViewer, TAsksAsTheDestinationDialogDoes) {
  const std::string report = "A\r\n";
  struct name_case {
    const char* what;
    std::string keys;
    std::string told;  // on the screen
    std::string status;
    std::string written;  // into OLD.TXT, which holds "old" before
  };
  // After the file name, e or k answers the question about writing over, and a space answers the
  // wait after an error. A failed write is told in the status line without a wait, so that case
  // has no space.
  const name_case cases[] = {
      {"an existing file, kept", "tOLD.TXT\re",
       "Tiedosto 'OLD.TXT' ennest\x84\x84n! Saanko kirjoittaa p\x84\x84lle? K/E E\r\n<clear>",
       "R: rivit 1-1/1", "old"},
      {"an existing file, written over", "tOLD.TXT\rk", "K/E K\r\n<clear>",
       "R: rivit 1-1/1  Raportti on tiedostossa OLD.TXT", "A\r\n"},
      {"a name refused", "tA*B\r ", "En kelpuuta tiedoston nime\x84!\r\n" + WAIT + "<clear>",
       "R: rivit 1-1/1", "old"},
      {"given up with Esc", "tOLD\x1b", "Anna tiedostolle nimi: OLD<clear>", "R: rivit 1-1/1",
       "old"},
      {"con is the screen that shows it", "tcon\r", "nimi: con\r\n<clear>", "R: rivit 1-1/1",
       "old"},
      {"a write that fails", "tFULL.TXT\r", "nimi: FULL.TXT\r\n<clear>",
       "R: rivit 1-1/1  Raportin kirjoittaminen ei onnistunut!", "old"},
      {"a file that cannot be opened", "tLOCKED.TXT\r ",
       "Tiedoston 'LOCKED.TXT' avaaminen ei onnistu!\r\n" + WAIT + "<clear>", "R: rivit 1-1/1",
       "old"},
  };
  for (const name_case& c : cases) {
    crlf_console con;
    con.outputs["OLD.TXT"] = "old";
    con.failing["FULL.TXT"] = true;
    con.unopenable["LOCKED.TXT"] = true;
    con.type(c.keys);
    con.pause();
    con.type("x");
    view_report(con, "R", report.data(), report.size());
    EXPECT_NE(con.screen.find(c.told), std::string::npos) << c.what << "\n" << con.screen;
    EXPECT_EQ(rows_of(last_screen(con.screen))[22], c.status) << c.what;
    EXPECT_EQ(con.outputs["OLD.TXT"], c.written) << c.what;
    // count looks without adding an entry, as [] would. Neither a failed write nor the name con
    // may leave a file behind.
    EXPECT_EQ(con.outputs.count("FULL.TXT") + con.outputs.count("con"), 0u) << c.what;
  }
}

}  // namespace
