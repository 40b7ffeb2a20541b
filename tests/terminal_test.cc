// The real program under a pseudo-terminal and on a pipe.
#include <gtest/gtest.h>
#include <signal.h>

#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "console/storage/replace_file.h"
#include "console/terminal/system_terminal.h"
#include "program_run.h"
#include "support.h"

namespace {

const std::string PROMPT = "Valinta: ";
const std::string WAIT_UTF8 = "N\xC3\xA4pp\xC3\xA4\xC3\xA4 jotain ...";
const std::string CLEAR = "\x1b[H\x1b[2J";
const std::string NAME_PROMPT = "Anna tiedostolle nimi: ";

// The search resumes one character after each match, so overlapping ones count too: "aa" stands
// twice in "aaa".
int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    count++;
  }
  return count;
}

// The names in a directory, sorted.
std::vector<std::string> names_in(const std::string& directory) {
  // Only the directory's own level is listed, but names that begin with a dot are included, so a
  // temporary file left behind makes a comparison with SAMPLE_FILES fail.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // The iterator gives entries in no set order; the callers compare whole vectors, so they need
  // one.
  std::sort(names.begin(), names.end());
  return names;
}

// Kept in the order names_in sorts to, since the two are compared element by element.
const std::vector<std::string> SAMPLE_FILES = {"OHCAS.TXT", "OHCS.TXT"};

// Zeroed first, so a tcgetattr that fails gives all-zero settings and not leftover stack bytes.
termios settings_of(int terminal) {
  termios now{};
  tcgetattr(terminal, &now);
  return now;
}

// Compares the four flag words and, of the control characters, only VMIN and VTIME, which govern
// reads outside line mode. A change to another control character or to the line speed goes
// unnoticed here.
bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

// At the menu: shows A's message, acknowledges it, waits for the menu again and quits with
// quit. Returns the exit status.
int menu_round_trip(program_run& run, const std::string& wait_text, const char* quit = "x") {
  // wait_for is given a total over the whole output, so the prompts already shown are counted
  // first. With two menus behind it, the trip waits for the third; a fixed 2 would be met at once
  // by old output.
  int prompts = 0;
  for (size_t at = run.output.find(PROMPT); at != std::string::npos;
       at = run.output.find(PROMPT, at + 1)) {
    prompts++;
  }
  run.send("a");
  // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a function
  // that returns int. After a failure the trip still goes on to the quit key and collects the exit
  // status.
  EXPECT_TRUE(run.wait_for(wait_text));
  run.send(" ");
  EXPECT_TRUE(run.wait_for(PROMPT, prompts + 1));
  run.send(quit);
  return run.wait_exit();
}

TEST(Terminal, ShowsTheMenuAndFinnishLettersInUtf8) {
  sample_directory dir;
  program_run run(dir.path());
  ASSERT_TRUE(run.wait_for(PROMPT));
  EXPECT_NE(run.output.find("Luin 497 kuntaa\r\nLuin tiedot 6 kuntatodisteesta\r\n\n"),
            std::string::npos);
  EXPECT_NE(run.output.find("\x1b[H\x1b[2J  A  Awardianomus (ohjelmoimatta)\r\n"),
            std::string::npos);
  EXPECT_EQ(menu_round_trip(run, WAIT_UTF8), 0);
  // 0x84 is ä in code page 437, while UTF-8 writes that letter as C3 A4. The check relies on the
  // screens shown here having no capital Ä, whose UTF-8 form C3 84 contains the same byte.
  EXPECT_EQ(run.output.find('\x84'), std::string::npos) << "no raw code page 437 bytes";
}

TEST(Terminal, TheCLocaleGetsAsciiAndQuestionMarks) {
  sample_directory dir;
  program_run run(dir.path(), program_run::input::terminal, "C");
  ASSERT_TRUE(run.wait_for(PROMPT));
  // Each ä becomes exactly one question mark, so the text keeps its length. Esc is the quit key
  // here because its echo is a glyph outside ASCII, which the next check expects as a question
  // mark as well.
  EXPECT_EQ(menu_round_trip(run, "N?pp?? jotain ...", "\x1b"), 0);
  EXPECT_NE(run.output.find("Valinta: ?\r\n"), std::string::npos) << "the echoed Esc";
  // The bytes are taken as unsigned char: where plain char is signed, 0xE4 would be negative and
  // pass a test for less than 0x80.
  for (unsigned char c : run.output) {
    ASSERT_LT(c, 0x80);
  }
}

// Where the system does have fi_FI.UTF-8 the expected output is the same, so nothing needs to be
// skipped.
TEST(Terminal, AnUninstalledUtf8LocaleStillMeansAUtf8Terminal) {
  sample_directory dir;
  program_run run(dir.path(), program_run::input::terminal, "fi_FI.UTF-8");
  ASSERT_TRUE(run.wait_for(PROMPT));
  EXPECT_EQ(menu_round_trip(run, WAIT_UTF8), 0);
}

// A register whose names hold what a terminal would act on: C1 CSI (0x9B) with "2J", and
// BS, BEL and ESC bytes.
void write_hostile_names(const sample_directory& dir) {
  // Replaces the sample register with three entries, 101 to 103. The literal is broken after \x9B
  // because a hex escape takes every hex digit that follows, and the 2 of "2J" would become part
  // of it. The temporary stream is closed at the end of the statement, so a program started
  // afterwards reads the whole file.
  std::ofstream(dir.path() + "/OHCS.TXT", std::ios::binary)
      << "101H\x84meenlinna\r\n102X\x9B"
         "2J\r\n103B\x08\x08\x08\x07\x1b[2J\r\n";
}

// fi_FI in ISO 8859-15, made for the test in a directory of its own: the system need not have
// it installed.
class iso_8859_15_locale {
 public:
  iso_8859_15_locale() {
    // mkdtemp writes the name it chose over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kunnat-locale-XXXXXX";
    path_ = mkdtemp(pattern);
    std::string make =
        "localedef -i fi_FI -f ISO-8859-15 '" + path_ + "/fi_FI.ISO-8859-15' >/dev/null 2>&1";
    // Any other status leaves made_ false, also the one the shell gives when there is no localedef
    // to run. The tests then skip the part that needs the locale.
    made_ = system(make.c_str()) == 0;
  }
  ~iso_8859_15_locale() { std::filesystem::remove_all(path_); }
  // A copy would hold the same path, and the first of the two destroyed would remove the directory
  // under the other.
  iso_8859_15_locale(const iso_8859_15_locale&) = delete;
  iso_8859_15_locale& operator=(const iso_8859_15_locale&) = delete;

  bool made() const { return made_; }
  static constexpr const char* NAME = "fi_FI.ISO-8859-15";
  // LOCPATH names the parent directory; glibc looks in it for a directory called after the locale,
  // so the last part of the path given to localedef and NAME must stay the same.
  program_run::environment environment() const {
    // glibc keeps its parse of LOCPATH to the end, which LeakSanitizer would report as a leak
    // of the program's.
    return {"LOCPATH=" + path_, "LSAN_OPTIONS=detect_leaks=0"};
  }

 private:
  std::string path_;
  bool made_ = false;
};

TEST(Terminal, AnIso8859TerminalGetsItsOwnLettersAndNoC1Controls) {
  // Declared before the run, so it is destroyed after it and the locale's files stay in place for
  // as long as the program may read them.
  iso_8859_15_locale locale;
  if (!locale.made()) {
    GTEST_SKIP() << "localedef cannot make fi_FI.ISO-8859-15 here";
  }
  sample_directory dir;
  write_hostile_names(dir);
  program_run run(dir.path(), program_run::input::terminal, locale.NAME, locale.environment());
  ASSERT_TRUE(run.wait_for(PROMPT));
  // One burst of keys answers three questions: k picks the list, t sends it to a file, and con
  // with Enter names the screen as that file.
  run.send("ktcon\r");
  ASSERT_TRUE(run.wait_for("N\xE4pp\xE4\xE4 jotain ..."));
  run.send(" ");
  ASSERT_TRUE(run.wait_for(PROMPT, 2));
  EXPECT_EQ(menu_round_trip(run, "N\xE4pp\xE4\xE4 jotain ...", "x"), 0);
  EXPECT_NE(run.output.find("101 H\xE4meenlinna"), std::string::npos);
  // Byte 0x9B is the cent sign in code page 437, and ISO 8859-15 has that sign at 0xA2. Sent
  // through unchanged, 0x9B would be the one-byte form of ESC [ and, with "2J" after it, would
  // clear the screen.
  EXPECT_NE(run.output.find("102 X\xA2"
                            "2J"),
            std::string::npos)
      << "0x9B is a cent sign, no CSI";
  for (unsigned char c : run.output) {
    ASSERT_FALSE(c >= 0x80 && c <= 0x9F) << "a C1 control byte reached the terminal";
  }
}

// The letters typed come in the terminal's codeset, as the screen is written: in the own
// station's form and as the name of a municipality given to a contact.
TEST(Terminal, LettersTypedAreKeptInCodePage437WhateverTheTerminalsCodeset) {
  iso_8859_15_locale locale;
  struct codeset_case {
    const char* locale;
    program_run::environment environment;
    std::string a_umlaut;  // as the terminal sends and shows it
  };
  const codeset_case cases[] = {{"C.UTF-8", {}, "\xC3\xA4"},
                                {locale.NAME, locale.environment(), "\xE4"}};
  for (const codeset_case& c : cases) {
    // Only the case with an environment of its own needs the made locale. GTEST_SKIP leaves the
    // whole test, so the UTF-8 case stands first in the table and has been checked by then.
    if (!locale.made() && c.environment.size() > 0) {
      GTEST_SKIP() << "localedef cannot make fi_FI.ISO-8859-15 here";
    }
    sample_directory dir;
    // The number in each tag is the length of its value and must follow any change to it: OH3XYZ
    // is 6, 20240601 is 8, 2m and FM are 2. The record has no STATE field, so the one looked for
    // at the end has to come from this run.
    std::ofstream(dir.path() + "/loki.adi", std::ios::binary)
        << "<CALL:6>OH3XYZ<QSO_DATE:8>20240601<BAND:2>2m<MODE:2>FM<EOR>\r\n";
    program_run run(dir.path(), program_run::input::terminal, c.locale, c.environment,
                    {"loki.adi"});
    ASSERT_TRUE(run.wait_for(PROMPT)) << c.locale;
    run.send("o");
    ASSERT_TRUE(run.wait_for("K/E ")) << c.locale;
    // The keys are sent ahead of the questions: k answers K/E, then come the call, the name, an
    // empty address, the town and 309, in the order of the five lines of OMAT.TXT. The call is
    // typed in small letters and saved in capitals.
    run.send("koh2abc\rPekka M" + c.a_umlaut + "kinen\r\rH" + c.a_umlaut + "meenlinna\t\r309\r\r");
    ASSERT_TRUE(run.wait_for("Tiedot tallennettu tiedostoon OMAT.TXT")) << run.output;
    EXPECT_NE(run.output.find("Nimi []: Pekka M" + c.a_umlaut + "kinen\r\n"), std::string::npos)
        << run.output;
    // The file must hold 0x84 for ä in both cases, though one terminal sent C3 A4 and the other
    // E4; neither codeset may leak into the data.
    EXPECT_EQ(dir.file("OMAT.TXT"),
              "Tunnus: OH2ABC\r\nNimi: Pekka M\x84kinen\r\nOsoite: \r\n"
              "Postitoimipaikka: H\x84meenlinna\r\nKunta: 309\r\n")
        << c.locale;
    run.send(" ");
    ASSERT_TRUE(run.wait_for(PROMPT, 2)) << c.locale;
    run.send("m");
    ASSERT_TRUE(run.wait_for("Kunnan numero tai nimi: ")) << c.locale;
    // The name can be found only if the typed letter is turned into the register's code page 437
    // byte before the comparison. 309 in the marked log shows that it was.
    run.send("H" + c.a_umlaut + "meenlinna\r");
    ASSERT_TRUE(run.wait_for("Kaikki tunnukset k" + c.a_umlaut + "yty l" + c.a_umlaut + "pi."))
        << run.output;
    run.send(" ");
    ASSERT_TRUE(run.wait_for(PROMPT, 3)) << c.locale;
    run.send("x");
    EXPECT_EQ(run.wait_exit(), 0) << c.locale;
    EXPECT_NE(dir.file("MERKITYT.ADI").find("<STATE:3>309 <EOR>"), std::string::npos)
        << c.locale << ": " << dir.file("MERKITYT.ADI");
  }
}

TEST(Terminal, AReportOnTheScreenLetsOnlyCrAndLfAct) {
  sample_directory dir;
  write_hostile_names(dir);
  program_run run(dir.path());
  ASSERT_TRUE(run.wait_for(PROMPT));
  run.send("ktcon\r");
  ASSERT_TRUE(run.wait_for(WAIT_UTF8));
  run.send(" ");
  ASSERT_TRUE(run.wait_for(PROMPT, 2));
  run.send("x");
  EXPECT_EQ(run.wait_exit(), 0);
  size_t report = run.output.find("SUOMEN KUNNAT");
  ASSERT_NE(report, std::string::npos);
  // Cuts out the report alone, from its title to the next cursor-home sequence. The menu's own
  // clearing contains ESC, so searching the whole output for control bytes would fail on it.
  std::string shown = run.output.substr(report, run.output.find("\x1b[H", report) - report);
  // BS shows as its glyph U+25D8, BEL as U+2022, ESC as U+2190, the closing form feed as U+2640.
  EXPECT_NE(shown.find("103 B\xE2\x97\x98\xE2\x97\x98\xE2\x97\x98\xE2\x80\xA2\xE2\x86\x90[2J"),
            std::string::npos);
  EXPECT_NE(shown.find("\r\xE2\x99\x80"), std::string::npos);
  for (char c : {'\x08', '\x07', '\x0c', '\x1b'}) {
    EXPECT_EQ(shown.find(c), std::string::npos) << static_cast<int>(c);
  }
}

TEST(Terminal, ADumbTerminalGetsNoEscapeSequences) {
  sample_directory dir;
  program_run run(dir.path(), program_run::input::terminal, "C.UTF-8", {"TERM=dumb"});
  ASSERT_TRUE(run.wait_for(PROMPT));
  EXPECT_EQ(menu_round_trip(run, WAIT_UTF8), 0);
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
  // In place of the clearing sequence there is a plain line end between the loading messages and
  // the menu.
  EXPECT_NE(run.output.find("kuntatodisteesta\r\n\n\r\n  A  Awardianomus"), std::string::npos);
}

TEST(Terminal, WritesAReportToAFileByteForByteAndTellsWhenItCannot) {
  sample_directory dir;
  program_run run(dir.path());
  ASSERT_TRUE(run.wait_for(PROMPT));
  run.send("kt");
  ASSERT_TRUE(run.wait_for("K/T T\r\nAnna tiedostolle nimi: "));
  run.send("kunnat.txt\r");
  ASSERT_TRUE(run.wait_for(PROMPT, 2));
  EXPECT_EQ(dir.file("kunnat.txt"), file_contents(KUNNAT_TESTS_DIR "/golden/KUNNAT.TXT"));

  // The typed backslashes stand for slashes. /dev/full exists, so the overwrite question comes
  // first; it can be opened, but every write to it fails for lack of space, which is how the
  // failure message is reached without filling a disk.
  run.send("kt\\dev\\full\r");
  ASSERT_TRUE(run.wait_for("Tiedosto '\\dev\\full' ennest\xC3\xA4\xC3\xA4n!"));
  run.send("k");
  ASSERT_TRUE(run.wait_for("Raportin kirjoittaminen ei onnistunut!\r\n" + WAIT_UTF8));
  run.send(" ");
  ASSERT_TRUE(run.wait_for(PROMPT, 3));
  run.send("X");
  EXPECT_EQ(run.wait_exit(), 0);
}

TEST(Terminal, AnArrowKeyIsCodeZeroAndItsScanCodeALoneEscIsEsc) {
  sample_directory dir;
  program_run run(dir.path());
  ASSERT_TRUE(run.wait_for(PROMPT));
  run.send("\x1b[D");  // Left: 0, then 0x4B, which is K
  // The key's first code, 0, is echoed as a space and picks nothing, so the menu comes a second
  // time; the second code, K, then answers that menu. With the Esc that gives up the K/T question,
  // the menu below is the third.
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
  // Each status is 128 plus the signal's number, as a shell reports it: Ctrl-C is SIGINT, 2, and
  // so 130.
  for (const signal_case& c :
       {signal_case{"Ctrl-C", 130}, signal_case{"SIGTERM", 128 + SIGTERM},
        signal_case{"SIGHUP", 128 + SIGHUP}, signal_case{"Ctrl-\\", 128 + SIGQUIT},
        signal_case{"SIGUSR1", 128 + SIGUSR1}, signal_case{"SIGALRM", 128 + SIGALRM},
        signal_case{"SIGRTMIN", 128 + SIGRTMIN},
        // Faults and aborts end the program at once wherever they come, here at the menu.
        signal_case{"SIGABRT", 128 + SIGABRT}, signal_case{"SIGSEGV", 128 + SIGSEGV},
        signal_case{"SIGBUS", 128 + SIGBUS}, signal_case{"SIGFPE", 128 + SIGFPE},
        signal_case{"SIGILL", 128 + SIGILL}, signal_case{"SIGTRAP", 128 + SIGTRAP},
        signal_case{"SIGSYS", 128 + SIGSYS}}) {
    sample_directory dir;
    program_run run(dir.path());
    termios before = run.settings_before();
    ASSERT_TRUE(run.wait_for(PROMPT)) << c.what;
    EXPECT_EQ(run.settings().c_lflag & (ECHO | ICANON), 0u) << c.what << ": raw while it runs";
    EXPECT_NE(run.settings().c_lflag & ISIG, 0u) << c.what << ": signals stay on";
    if (c.status == 130) {
      run.send("\x03");
    } else if (c.status == 128 + SIGQUIT) {
      run.send("\x1c");
    } else {
      kill(run.pid(), c.status - 128);
    }
    EXPECT_EQ(run.wait_exit(), c.status) << c.what;
    EXPECT_TRUE(same_settings(run.settings(), before)) << c.what;
  }
}

TEST(Terminal, ASignalInTheMiddleOfAReportLeavesTheOldFileAndNoOther) {
  // 0 is the run without a signal: it shows that the slowed report does replace the old file when
  // left alone, so an E.TXT that is still "vanha" in the other runs is the signal's doing. The
  // slowing library is loaded ahead of AddressSanitizer's runtime, which that runtime refuses
  // unless verify_asan_link_order is 0.
  for (int signal_number : {0, SIGTERM, SIGHUP, SIGABRT, SIGSEGV, SIGBUS}) {
    sample_directory dir;
    std::ofstream(dir.path() + "/E.TXT", std::ios::binary) << "vanha";
    // Every write to a file is slowed, so the signal comes while the report is written.
    program_run run(dir.path(), program_run::input::terminal, "C.UTF-8",
                    {std::string("LD_PRELOAD=") + KUNNAT_SLOW_WRITES,
                     "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"});
    termios before = run.settings_before();
    ASSERT_TRUE(run.wait_for(PROMPT)) << signal_number;
    run.send("etE.TXT\r");
    ASSERT_TRUE(run.wait_for("K/E ")) << signal_number;
    run.send("k");
    if (signal_number == 0) {
      ASSERT_TRUE(run.wait_for(PROMPT, 2, 30000));
      run.send("x");
      EXPECT_EQ(run.wait_exit(), 0);
      EXPECT_GT(dir.file("E.TXT").size(), 1000u) << "replaced once complete";
      EXPECT_EQ(dir.file("E.TXT").back(), '\f') << "the report, whole";
    } else {
      bool writing = false;  // a part of the report is in a file
      // Looks every 10 ms, 500 times at most, so for about five seconds, until a file whose name
      // begins with a dot has some content. A signal sent before that would not come in the middle
      // of the writing, and the test would prove nothing.
      for (int i = 0; i < 500 && !writing; i++) {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
          writing = writing || (entry.path().filename().string()[0] == '.' &&
                                std::filesystem::file_size(entry.path()) > 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      ASSERT_TRUE(writing) << signal_number;
      kill(run.pid(), signal_number);
      EXPECT_EQ(run.wait_exit(), 128 + signal_number);
      EXPECT_EQ(dir.file("E.TXT"), "vanha") << signal_number;
      EXPECT_TRUE(same_settings(run.settings(), before)) << signal_number;
    }
    std::vector<std::string> files = SAMPLE_FILES;
    // E.TXT goes to the front because it sorts before OHCAS.TXT, the order names_in returns.
    files.insert(files.begin(), "E.TXT");
    EXPECT_EQ(names_in(dir.path()), files) << signal_number << ": no temporary file left";
  }
}

// What a program on the terminal does wrong for real, in the middle of replacing a file.
class faulting_program final : public terminal_program {
 public:
  explicit faulting_program(void (*fault)()) : fault_(fault) {}
  // The run is meant to end in fault_. Each return value tells how far it got instead: 99 no raw
  // terminal, 98 no replacement begun, 97 a fault that returned. The replacement is begun but not
  // completed, so there is unfinished work to remove when the signal comes.
  int run(system_terminal&) override {
    termios now{};
    if (tcgetattr(0, &now) != 0 || (now.c_lflag & ICANON) != 0) {
      return 99;  // the terminal is not raw: nothing would show whether it is put back
    }
    file_steps steps;
    file_replacement replacement;
    if (replacement.begin("R.TXT", link_rule::refuse, steps) != replace_result::replaced) {
      return 98;
    }
    fault_();
    return 97;
  }

 private:
  void (*fault_)();
};

// Runs the stack over. Each call keeps a frame of at least 1024 bytes, so a stack of 8 MiB lasts
// for about 8000 calls. The volatile array and the addition after the inner call keep the compiler
// from turning the recursion into a loop that uses no stack.
int deeper(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  return depth < 0 ? 0 : deeper(depth + 1) + frame[0];
}

// A fault of the program itself ends it by its signal, the terminal as it was before it and
// the temporary file of the replacement gone: the signal's handler puts them back, returns to
// no faulting instruction and lets the signal's own action end the program.
TEST(Terminal, ARealFaultOrAnAbortEndsByItsSignalWithTheTerminalAndFilesPutBack) {
  struct fault_case {
    const char* what;
    void (*fault)();
    int signal_number;
  };
  const fault_case cases[] = {
      {"a write to no memory",
       [] {
         // An address in the first page, which is never mapped; not a null pointer, whose
         // write the compiler may drop.
         volatile uintptr_t nowhere = 16;
         *reinterpret_cast<volatile int*>(nowhere) = 1;
       },
       SIGSEGV},
      {"a stack run over", [] { deeper(0); }, SIGSEGV},
      {"std::terminate, as memory run out ends", [] { std::terminate(); }, SIGABRT},
      {"abort", [] { abort(); }, SIGABRT},
  };
  for (const fault_case& c : cases) {
    sample_directory dir;
    int master;
    int slave;
    winsize size{25, 80, 0, 0};
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    termios before{};
    // Read before the fork, while nothing has touched the new terminal; this is the state the
    // child has to leave behind.
    tcgetattr(slave, &before);
    pid_t child = fork();
    if (child == 0) {
      close(master);
      // Only the leader of a session without a controlling terminal can take one, so setsid must
      // come before TIOCSCTTY.
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      for (int fd = 0; fd <= 2; fd++) {
        dup2(slave, fd);
      }
      // The child works in the sample directory, where a core file could be written; names_in
      // would then find a name too many.
      rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      if (chdir(dir.path().c_str()) != 0) {
        _exit(96);
      }
      faulting_program program(c.fault);
      // _exit, here and above, keeps the child from running the test program's exit handlers and
      // from writing out the stdio buffers it copied at the fork.
      _exit(run_on_system_terminal(program, remove_unfinished_replacement));
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A plain exit with any status fails here, also 128 plus the number: the signal itself must
    // have ended the child. The status in the message shows which return value of
    // faulting_program::run came instead.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number)
        << c.what << ": status " << status;
    EXPECT_TRUE(same_settings(settings_of(slave), before)) << c.what;
    EXPECT_EQ(names_in(dir.path()), SAMPLE_FILES) << c.what << ": no temporary file left";
    close(master);
    close(slave);
  }
}

TEST(Terminal, EscOrAClosedTerminalGivesUpTheName) {
  sample_directory dir;
  {
    program_run run(dir.path());
    ASSERT_TRUE(run.wait_for(PROMPT));
    run.send("kt");
    ASSERT_TRUE(run.wait_for(NAME_PROMPT));
    run.send("PART");
    ASSERT_TRUE(run.wait_for(NAME_PROMPT + "PART"));
    run.send("\x1b");
    ASSERT_TRUE(run.wait_for(PROMPT, 2));
    // The clearing must follow the typed letters directly; an echoed Esc glyph or a line end
    // between them would make the count 0.
    EXPECT_EQ(count_of(run.output, NAME_PROMPT + "PART" + CLEAR), 1)
        << "no echo, no line end: the menu at once";
    run.send("x");
    EXPECT_EQ(run.wait_exit(), 0);
  }
  {
    program_run run(dir.path());
    ASSERT_TRUE(run.wait_for(PROMPT));
    run.send("ktPARTI");
    ASSERT_TRUE(run.wait_for(NAME_PROMPT + "PARTI"));
    run.hang_up();
    int status = run.wait_exit();
    // Two endings are right, since the hang-up can reach the program as the end of its input or as
    // SIGHUP, whichever it meets first.
    EXPECT_TRUE(status == 0 || status == 128 + SIGHUP) << status;
  }
  EXPECT_EQ(names_in(dir.path()), SAMPLE_FILES) << "nothing was created";
}

TEST(Pipe, TheEndOfTheInputInANameGivesItUp) {
  // The input ends after a partial name, in an unfinished escape sequence, and after a lone Esc.
  // None of the names got its Enter, so no file may appear.
  for (const char* keys : {"eTPARTI", "kTPART\x1b[", "kTPART\x1b"}) {
    sample_directory dir;
    program_run run(dir.path(), program_run::input::pipe);
    run.send(keys);
    run.close_input();
    EXPECT_EQ(run.wait_exit(), 0) << keys;
    EXPECT_EQ(names_in(dir.path()), SAMPLE_FILES) << keys << ": nothing was created";
    EXPECT_EQ(count_of(run.output, PROMPT), 2) << keys << ": the menu once more, then the end";
  }
}

TEST(Terminal, AReportOnTheScreenOrAnotherNameOfTheTerminalIsFilteredAndConWaits) {
  struct screen_case {
    const char* name;
    bool asks;   // a path that exists: the overwrite question
    bool waits;  // only con waits for a key
  };
  for (const screen_case& c :
       {screen_case{"con", false, true}, screen_case{"CON:", false, true},
        screen_case{"\\dev\\tty", true, false}, screen_case{"\\dev\\stdout", true, false}}) {
    sample_directory dir;
    write_hostile_names(dir);
    program_run run(dir.path());
    ASSERT_TRUE(run.wait_for(PROMPT)) << c.name;
    run.send(std::string("kt") + c.name + "\r");
    if (c.asks) {
      ASSERT_TRUE(run.wait_for("K/E ")) << c.name;
      run.send("k");
    }
    if (c.waits) {
      ASSERT_TRUE(run.wait_for("\r\n" + WAIT_UTF8)) << c.name;
      // Passes only when the second menu has not come within 300 ms, so each con case spends that
      // time waiting.
      EXPECT_FALSE(run.wait_for(PROMPT, 2, 300)) << c.name << ": the menu waits for a key";
      run.send(" ");
    }
    ASSERT_TRUE(run.wait_for(PROMPT, 2)) << c.name;
    run.send("x");
    EXPECT_EQ(run.wait_exit(), 0);
    size_t report = run.output.find("SUOMEN KUNNAT");
    ASSERT_NE(report, std::string::npos) << c.name;
    std::string shown = run.output.substr(report, run.output.find(CLEAR, report) - report);
    EXPECT_NE(shown.find("103 B\xE2\x97\x98\xE2\x97\x98\xE2\x97\x98\xE2\x80\xA2\xE2\x86\x90[2J"),
              std::string::npos)
        << c.name;
    for (char control : {'\x08', '\x07', '\x0c', '\x1b'}) {
      EXPECT_EQ(shown.find(control), std::string::npos) << c.name << " " << int{control};
    }
    // Names of the screen must not turn into files: no "con" or "CON:" may be left in the
    // directory.
    EXPECT_EQ(names_in(dir.path()), SAMPLE_FILES) << c.name;
  }
}

TEST(Terminal, EscdelaySetsHowLongAnArrowKeyMayTakeToArrive) {
  struct delay_case {
    const char* setting;  // null: unset
    bool arrow;           // the split sequence is still the Left arrow
  };
  // The two parts of the key arrive 200 ms apart. With 600 they are still joined; with 0, with a
  // setting that is no number and with none at all, the wait is over by then and the Esc counts
  // alone.
  for (const delay_case& c : {delay_case{"ESCDELAY=600", true}, delay_case{nullptr, false},
                              delay_case{"ESCDELAY=abc", false}, delay_case{"ESCDELAY=0", false}}) {
    sample_directory dir;
    program_run run(dir.path(), program_run::input::terminal, "C.UTF-8",
                    {c.setting == nullptr ? "ESCDELAY" : c.setting});
    ASSERT_TRUE(run.wait_for(PROMPT));
    run.send("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a slow link
    run.send("[D");
    const char* what = c.setting == nullptr ? "unset" : c.setting;
    if (c.arrow) {
      EXPECT_TRUE(run.wait_for("Kirjoittimelle vai Tiedostoksi? K/T ")) << what;
      run.send("\x1b");
      // The third menu: the first, the one after the arrow's code 0, and the one after this Esc.
      ASSERT_TRUE(run.wait_for(PROMPT, 3)) << what;
      run.send("x");
    }
    EXPECT_EQ(run.wait_exit(), 0) << what << ": Esc quits the menu";
    EXPECT_EQ(run.output.find("Kirjoittimelle") != std::string::npos, c.arrow) << what;
  }
}

TEST(Terminal, AfterAStopTheScreenIsDrawnAgainInRawMode) {
  for (bool from_outside : {true, false}) {
    sample_directory dir;
    program_run run(dir.path());
    termios cooked = run.settings();
    ASSERT_TRUE(run.wait_for(PROMPT));
    run.send("ktAB");
    ASSERT_TRUE(run.wait_for(NAME_PROMPT + "AB"));
    // Output from here on belongs to the redrawing, so the first drawing cannot satisfy the checks
    // on it.
    size_t stopped_at = run.output.size();
    if (from_outside) {
      // SIGSTOP cannot be caught, so the program has no chance to prepare for it; raw mode and the
      // screen can be put right only after SIGCONT.
      kill(run.pid(), SIGSTOP);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      run.set_settings(cooked);  // as the shell leaves the terminal
      kill(run.pid(), SIGCONT);
    } else {
      run.send("\x1a");  // Ctrl-Z; fg is not needed where no shell controls the job
    }
    const std::string screen = CLEAR + "  A  Awardianomus (ohjelmoimatta)\r\n";
    ASSERT_TRUE(run.wait_for(NAME_PROMPT + "AB", 2)) << from_outside;
    std::string redrawn = run.output.substr(stopped_at);
    EXPECT_EQ(redrawn.find(screen), 0u) << from_outside << ": " << redrawn;
    EXPECT_NE(redrawn.find("Valinta: K\r\n\r\nKirjoittimelle vai Tiedostoksi? K/T T\r\n" +
                           NAME_PROMPT + "AB"),
              std::string::npos)
        << from_outside;
    EXPECT_EQ(run.settings().c_lflag & (ECHO | ICANON), 0u) << from_outside << ": raw again";
    run.send("C\r");
    // The menu drawn again after the stop was the second, so the one after the finished report is
    // the third. The name is then AB from before the stop and C from after it.
    ASSERT_TRUE(run.wait_for(PROMPT, 3)) << from_outside;
    run.send("x");
    EXPECT_EQ(run.wait_exit(), 0);
    EXPECT_FALSE(dir.file("ABC").empty()) << from_outside << ": the name went on as typed";
  }
}

// Under a shell's job control a Ctrl-Z stops the program at once, while it reads a long log
// as well as at the menu, the terminal as it was before the program while it is stopped;
// continued, the terminal is raw again and the run goes on.
TEST(Terminal, CtrlZStopsAtOnceWhileALongLogIsReadAndAtTheMenu) {
  sample_directory dir;
  // A gigabyte of zero bytes, which the file system does not store: seconds of reading.
  std::ofstream(dir.path() + "/LONG.ADI").close();
  std::filesystem::resize_file(dir.path() + "/LONG.ADI", std::uintmax_t{1} << 30);
  program_run run(dir.path(), program_run::input::job, "C.UTF-8", {}, {"LONG.ADI"});
  termios cooked = run.settings();
  const tcflag_t line_modes = ECHO | ICANON;
  // These words end the loading messages, which come before the log is read, so the Ctrl-Z falls
  // in the reading. The check for no prompt confirms that it did not come too late.
  ASSERT_TRUE(run.wait_for("kuntatodisteesta\r\n"));
  run.send("\x1a");
  EXPECT_TRUE(run.wait_stopped(2500)) << "stopped at once";
  EXPECT_EQ(run.output.find(PROMPT), std::string::npos) << "in the middle of the log";
  EXPECT_EQ(run.settings().c_lflag & line_modes, cooked.c_lflag & line_modes)
      << "stopped with the terminal as it was";
  kill(run.pid(), SIGCONT);
  ASSERT_TRUE(run.wait_for(CLEAR, 1, 30000));
  ASSERT_TRUE(run.wait_for(PROMPT, 1, 30000));
  EXPECT_EQ(run.settings().c_lflag & line_modes, 0u) << "raw again after the log";

  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // drawn again, waiting for a key
  // Counted only after the pause, since being continued may draw the menu more than once. The wait
  // further down then needs one prompt beyond all of these.
  int prompts = 0;
  for (size_t at = run.output.find(PROMPT); at != std::string::npos;
       at = run.output.find(PROMPT, at + 1)) {
    prompts++;
  }
  run.send("\x1a");
  EXPECT_TRUE(run.wait_stopped(2500)) << "at the menu";
  EXPECT_EQ(run.settings().c_lflag & line_modes, cooked.c_lflag & line_modes) << "at the menu";
  kill(run.pid(), SIGCONT);
  ASSERT_TRUE(run.wait_for(PROMPT, prompts + 1)) << "the menu drawn again";
  EXPECT_EQ(run.settings().c_lflag & line_modes, 0u) << "raw again at the menu";
  run.send("x");
  EXPECT_EQ(run.wait_exit(), 0);
}

TEST(Pipe, TheProgramCanBeDrivenThroughAPipeAndEndsWithItsInput) {
  sample_directory dir;
  program_run run(dir.path(), program_run::input::pipe);
  // One name ends with CR LF and the other with LF alone; the LF after a CR must not be taken as a
  // menu key. No quit key is sent, so the status 0 comes from the end of the input.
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
  // The whole output is compared, so neither a menu nor any loading message may appear before the
  // program ends.
  EXPECT_EQ(run.output, "OHCS.TXT kateissa\nAbnormal program termination\r\n");
}

TEST(Pipe, DataFileNamesAreMatchedWithoutCase) {
  sample_directory dir;
  std::rename((dir.path() + "/OHCS.TXT").c_str(), (dir.path() + "/ohcs.txt").c_str());
  std::rename((dir.path() + "/OHCAS.TXT").c_str(), (dir.path() + "/Ohcas.Txt").c_str());
  program_run run(dir.path(), program_run::input::pipe);
  run.close_input();
  EXPECT_EQ(run.wait_exit(), 0);
  // The two counts come from the two renamed files, so both must have been found: 497 from the
  // register and 6 from the certificates.
  EXPECT_NE(run.output.find("Luin 497 kuntaa\r\nLuin tiedot 6"), std::string::npos);
}

}  // namespace
