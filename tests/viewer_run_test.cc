// W and A in the viewer of the real program, on a terminal: moved through, searched, written
// to a file and left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "log/log_book.h"
#include "log/progress.h"
#include "program_run.h"
#include "report/progress_report.h"
#include "support.h"
#include "text/cp437.h"

namespace fs = std::filesystem;

namespace {

const std::string PROMPT = "Valinta: ";
// The keys are the escape sequences a terminal sends. HOME has the same bytes as the cursor-home
// command that starts each screen in the output.
const std::string DOWN = "\x1b[B";
const std::string PAGE_DOWN = "\x1b[6~";
const std::string END = "\x1b[F";
const std::string HOME = "\x1b[H";
// Spelled in UTF-8 because the program runs in the C.UTF-8 locale.
const std::string FOUND = "l\xC3\xB6ytyi rivilt\xC3\xA4 ";

// Code page 437 report text as the viewer's file should hold it on this system: each
// character in UTF-8, CR LF as LF, the form feeds kept.
std::string utf8_file_of(const std::string& cp437) {
  // Built without utf8_text_of_cp437, so the expected file does not come from that conversion.
  std::string text;
  for (size_t i = 0; i < cp437.size(); i++) {
    unsigned char byte = static_cast<unsigned char>(cp437[i]);
    // Only a CR directly before LF is dropped; any other CR goes through the table like the
    // remaining control bytes. The length check keeps a CR at the very end from reading past the
    // text.
    if (byte == '\r' && i + 1 < cp437.size() && cp437[i + 1] == '\n') {
      continue;
    }
    if (byte == '\n' || byte == '\f') {
      text += static_cast<char>(byte);
      continue;
    }
    char out[3];
    text.append(out, utf8_encode(cp437_unicode[byte], out));
  }
  return text;
}

// W of the sample log as the program makes it, worked out here from the same files.
std::string sample_progress_report(const std::string& log_path) {
  municipality_register registry = register_of(file_contents(KUNNAT_EXAMPLES_DIR "/OHCS.TXT"));
  certificate_set set = certificates_of(file_contents(KUNNAT_EXAMPLES_DIR "/OHCAS.TXT"), registry);
  auto book = std::make_unique<log_book>();
  clear_log_book(*book, std::time(nullptr));
  set_station_municipality(*book, registry, -1);
  FILE* in = fopen(log_path.c_str(), "rb");
  EXPECT_NE(in, nullptr);
  // An ASSERT macro returns without a value and cannot be used in a function that returns a
  // string, so the failure is recorded above and the empty report returned here.
  if (in == nullptr) {
    return "";
  }
  // The stream was opened by its full path, but the name passed on is the bare one that the
  // program gets as its argument.
  read_log(*book, registry, in, "LOKI.ADI");
  fclose(in);
  finish_log_book(*book);
  auto progress = std::make_unique<progress_tables>();
  return written_by(
      [&](FILE* out) { print_progress_report(out, *book, registry, set, *progress); });
}

// The number of lines in the first status line of the report named title.
int line_count_shown(const std::string& output, const std::string& title) {
  size_t at = output.find(title + ": rivit 1-22/");
  // The 13 is the length of ": rivit 1-22/", so atoi starts at the first digit of the total and
  // stops after the last. A missing status line gives -1, which fails the callers' ASSERT_GT.
  return at == std::string::npos ? -1 : atoi(output.c_str() + at + title.size() + 13);
}

TEST(ViewerRun, WIsReadMovedThroughFoundInAndWrittenInUtf8) {
  sample_directory dir;
  fs::copy_file(KUNNAT_EXAMPLES_DIR "/LOKI.ADI", dir.path() + "/LOKI.ADI");
  program_run run(dir.path(), program_run::input::terminal, "C.UTF-8", {}, {"LOKI.ADI"});
  ASSERT_TRUE(run.wait_for(PROMPT)) << run.output;
  run.send("w");
  ASSERT_TRUE(run.wait_for("Workkimistiedot: rivit 1-22/")) << run.output;
  // Output arrives in pieces; waiting for this later text makes sure the total after the slash is
  // complete before it is read.
  ASSERT_TRUE(run.wait_for("Esc/X=pois")) << run.output;
  std::string report = sample_progress_report(dir.path() + "/LOKI.ADI");
  int lines = line_count_shown(run.output, "Workkimistiedot");
  ASSERT_GT(lines, 100);
  EXPECT_NE(run.output.find("\x1b[H\x1b[2JWORKKIMISTIEDOT\r\n"), std::string::npos)
      << "its first line";
  const std::string total = "/" + std::to_string(lines);
  struct move_case {
    std::string keys;
    std::string shown;
  };
  // Each move starts where the one before ended: down one line gives 2-23, a page of 22 more gives
  // 24-45. With 150 lines, END would show 129-150.
  const move_case moves[] = {
      {DOWN, "rivit 2-23" + total},
      {PAGE_DOWN, "rivit 24-45" + total},
      {END, "rivit " + std::to_string(lines - 21) + "-" + std::to_string(lines) + total},
      {HOME, "rivit 1-22" + total},
  };
  for (const move_case& move : moves) {
    run.send(move.keys);
    EXPECT_TRUE(run.wait_for("Workkimistiedot: " + move.shown + "\r\n")) << move.shown;
  }
  // A call without municipality, found on the first row of the screen.
  size_t mark = run.output.size();
  // The h opens the search, the rest is the text to find and CR is Enter. The call is typed in
  // small letters but found as OH1XP.
  run.send("hoh1xp\r");
  ASSERT_TRUE(run.wait_for(FOUND)) << run.output.substr(mark);
  // The last clearing of the screen starts the newest picture; its two sequences are 3 + 4 = 7
  // bytes long, and the first row follows them.
  std::string found = run.output.substr(run.output.rfind("\x1b[H\x1b[2J") + 7);
  EXPECT_NE(found.substr(0, found.find("\r\n")).find("OH1XP"), std::string::npos) << found;
  run.send("tW.TXT\r");
  ASSERT_TRUE(run.wait_for("Raportti on tiedostossa W.TXT")) << run.output.substr(mark);
  // The whole report is written, although the viewer stands at the found line.
  EXPECT_EQ(dir.file("W.TXT"), utf8_file_of(report));
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), lines) << "a line a report line";
  run.send("\x1b");
  // The output still holds the prompt from the start, so the second one is awaited to know that
  // the viewer has closed.
  ASSERT_TRUE(run.wait_for(PROMPT, 2)) << run.output.substr(mark);
  run.send("x");
  EXPECT_EQ(run.wait_exit(), 0);
  // This looks at the screen output only; the written file keeps its form feeds.
  EXPECT_EQ(run.output.find('\f'), std::string::npos) << "a page break shows no glyph";
}

TEST(ViewerRun, AIsReadAndWrittenFromTheViewer) {
  sample_directory dir;
  for (const char* name : {"LOKI.ADI", "OMAT.TXT"}) {
    fs::copy_file(fs::path(KUNNAT_EXAMPLES_DIR) / name, fs::path(dir.path()) / name);
  }
  program_run run(dir.path(), program_run::input::terminal, "C.UTF-8", {}, {"LOKI.ADI"});
  ASSERT_TRUE(run.wait_for(PROMPT)) << run.output;
  run.send("a");
  ASSERT_TRUE(run.wait_for("Mille todisteelle? "));
  // No Enter follows; the single digit answers the question.
  run.send("1");
  ASSERT_TRUE(run.wait_for("Awardianomus: rivit 1-22/")) << run.output;
  int lines = line_count_shown(run.output, "Awardianomus");
  ASSERT_GT(lines, 22);
  run.send(END);
  ASSERT_TRUE(run.wait_for("Awardianomus: rivit " + std::to_string(lines - 21) + "-" +
                           std::to_string(lines) + "/" + std::to_string(lines) + "\r\n"));
  EXPECT_NE(run.output.find("Tarkastaneet:"), std::string::npos) << "the application's end";
  run.send("thakemus.txt\r");
  ASSERT_TRUE(run.wait_for("Raportti on tiedostossa hakemus.txt")) << run.output;
  std::string application = dir.file("hakemus.txt");
  // Searching backwards from position 0 can match only there, so this tests how the file begins.
  EXPECT_EQ(application.rfind("     TODISTEHAKEMUS OH2XYZ OHCA", 0), 0u) << application;
  EXPECT_NE(application.find("\nNimi              Matti Meik\xC3\xA4l\xC3\xA4inen\n"),
            std::string::npos);
  EXPECT_EQ(application.find('\r'), std::string::npos);
  // The last line end is a bare LF, and a form feed closes the final page without adding a line to
  // the count below.
  EXPECT_EQ(application.substr(application.size() - 2), "\n\f");
  EXPECT_EQ(std::count(application.begin(), application.end(), '\n'), lines);
  // The first x leaves the viewer, as Esc does in the test above; the second, sent once the prompt
  // is back, ends the program.
  run.send("x");
  ASSERT_TRUE(run.wait_for(PROMPT, 2));
  run.send("x");
  EXPECT_EQ(run.wait_exit(), 0);
}

}  // namespace
