// The real program under a pseudo-terminal and on a pipe.
#include <gtest/gtest.h>
#include <signal.h>

#include "program_run.h"
#include "support.h"

namespace {

const std::string PROMPT = "Valinta: ";
const std::string WAIT_UTF8 = "N\xC3\xA4pp\xC3\xA4\xC3\xA4 jotain ...";

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

TEST(Terminal, ShowsTheMenuAndFinnishLettersInUtf8) {
  sample_directory dir;
  program_run run(dir.path());
  ASSERT_TRUE(run.wait_for(PROMPT));
  EXPECT_NE(run.output.find("Luin 500 kuntaa\r\nLuin tiedot 6 kuntatodisteesta\r\n\n"),
            std::string::npos);
  EXPECT_NE(run.output.find("\x1b[H\x1b[2J  A  Awardianomus (ohjelmoimatta)\r\n"),
            std::string::npos);
  run.send("a");
  ASSERT_TRUE(run.wait_for(WAIT_UTF8));
  run.send(" ");
  ASSERT_TRUE(run.wait_for(PROMPT, 2));
  run.send("x");
  EXPECT_EQ(run.wait_exit(), 0);
  EXPECT_EQ(run.output.find('\x84'), std::string::npos) << "no raw code page 437 bytes";
}

TEST(Terminal, LatinOneTerminalGetsCodePage437BytesAndQuestionMarks) {
  sample_directory dir;
  program_run run(dir.path(), program_run::input::terminal, "C");
  ASSERT_TRUE(run.wait_for(PROMPT));
  run.send("a");
  ASSERT_TRUE(run.wait_for("N\x84pp\x84\x84 jotain ..."));
  run.send(" ");
  ASSERT_TRUE(run.wait_for(PROMPT, 2));
  run.send("\x1b");
  EXPECT_EQ(run.wait_exit(), 0);
  EXPECT_NE(run.output.find("Valinta: ?\r\n"), std::string::npos) << "the echoed Esc";
}

TEST(Terminal, WritesTheMunicipalityListToAFileByteForByte) {
  sample_directory dir;
  program_run run(dir.path());
  ASSERT_TRUE(run.wait_for(PROMPT));
  run.send("k");
  ASSERT_TRUE(run.wait_for("K/T "));
  run.send("t");
  ASSERT_TRUE(run.wait_for("nimi: "));
  run.send("kunnat.txt\r");
  ASSERT_TRUE(run.wait_for(PROMPT, 2));
  run.send("X");
  EXPECT_EQ(run.wait_exit(), 0);
  EXPECT_EQ(dir.file("kunnat.txt"), file_contents(KUNNAT_TESTS_DIR "/golden/KUNNAT.TXT"));
}

TEST(Terminal, AnArrowKeyIsCodeZeroAndItsScanCodeALoneEscIsEsc) {
  sample_directory dir;
  program_run run(dir.path());
  ASSERT_TRUE(run.wait_for(PROMPT));
  run.send("\x1b[D");  // Left: 0, then 0x4B, which is K
  ASSERT_TRUE(run.wait_for("Valinta:  \r\n"));
  ASSERT_TRUE(run.wait_for("Valinta: K\r\n\r\nKirjoittimelle vai Tiedostoksi? K/T "));
  run.send("\x1b");
  ASSERT_TRUE(run.wait_for("K/T \xE2\x86\x90\r\n")) << "the Esc echoed as its glyph";
  ASSERT_TRUE(run.wait_for(PROMPT, 3));
  run.send("\x1b");
  EXPECT_EQ(run.wait_exit(), 0);
}

TEST(Terminal, SignalsEndTheProgramAndRestoreTheTerminal) {
  struct signal_case {
    const char* what;
    int status;
  };
  for (const signal_case& c : {signal_case{"Ctrl-C", 130}, signal_case{"SIGTERM", 128 + SIGTERM},
                               signal_case{"SIGHUP", 128 + SIGHUP}}) {
    sample_directory dir;
    program_run run(dir.path());
    termios before = run.settings();
    ASSERT_TRUE(run.wait_for(PROMPT)) << c.what;
    EXPECT_EQ(run.settings().c_lflag & (ECHO | ICANON), 0u) << c.what << ": raw while it runs";
    EXPECT_NE(run.settings().c_lflag & ISIG, 0u) << c.what << ": signals stay on";
    if (c.status == 130) {
      run.send("\x03");
    } else {
      kill(run.pid(), c.status - 128);
    }
    EXPECT_EQ(run.wait_exit(), c.status) << c.what;
    EXPECT_TRUE(same_settings(run.settings(), before)) << c.what;
  }
}

TEST(Terminal, AReportToAFullDeviceIsReported) {
  sample_directory dir;
  program_run run(dir.path());
  ASSERT_TRUE(run.wait_for(PROMPT));
  run.send("kt\\dev\\full\r");
  ASSERT_TRUE(run.wait_for("Tiedosto '\\dev\\full' ennest\xC3\xA4\xC3\xA4n!"));
  run.send("k");
  ASSERT_TRUE(run.wait_for("Raportin kirjoittaminen ei onnistunut!\r\n" + WAIT_UTF8));
  run.send(" ");
  ASSERT_TRUE(run.wait_for(PROMPT, 2));
  run.send("x");
  EXPECT_EQ(run.wait_exit(), 0);
}

TEST(Pipe, TheProgramCanBeDrivenThroughAPipeAndEndsWithItsInput) {
  sample_directory dir;
  program_run run(dir.path(), program_run::input::pipe);
  run.send("KTkunnat.txt\r\nETentiset.txt\n");
  run.close_input();
  EXPECT_EQ(run.wait_exit(), 0);
  EXPECT_EQ(dir.file("kunnat.txt"), file_contents(KUNNAT_TESTS_DIR "/golden/KUNNAT.TXT"));
  EXPECT_EQ(dir.file("entiset.txt").substr(0, 2), "\f ") << "continues the list's pages";
}

TEST(Pipe, MissingRegisterEndsWithStatusThree) {
  sample_directory dir;
  std::remove((dir.path() + "/OHCS.TXT").c_str());
  program_run run(dir.path(), program_run::input::pipe);
  run.close_input();
  EXPECT_EQ(run.wait_exit(), 3);
  EXPECT_EQ(run.output, "OHCS.TXT kateissa\nAbnormal program termination\r\n");
}

TEST(Pipe, DataFileNamesAreMatchedWithoutCase) {
  sample_directory dir;
  std::rename((dir.path() + "/OHCS.TXT").c_str(), (dir.path() + "/ohcs.txt").c_str());
  std::rename((dir.path() + "/OHCAS.TXT").c_str(), (dir.path() + "/Ohcas.Txt").c_str());
  program_run run(dir.path(), program_run::input::pipe);
  run.close_input();
  EXPECT_EQ(run.wait_exit(), 0);
  EXPECT_NE(run.output.find("Luin 500 kuntaa\r\nLuin tiedot 6"), std::string::npos);
}

}  // namespace
