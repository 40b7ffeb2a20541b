// Bad data files, bad names and a hostile environment: the program neither crashes nor hangs,
// and writes nothing outside its fixed arrays.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <vector>

#include "data/certificates.h"
#include "data/register.h"
#include "program_run.h"
#include "support.h"

namespace {

// Menu tests wait for this text before sending keys, so nothing is typed while the program is
// still loading.
const std::string PROMPT = "Valinta: ";

// Writes all three reports and checks each ends with its closing bytes.
void expect_reports_close(const municipality_register& reg, const certificate_set& certs,
                          const char* what) {
  // The list needs at least two bytes and the former report at least one: substr throws when its
  // start lies past the end, and back() needs a character.
  three_reports reports = reports_of(reg, certs);
  EXPECT_EQ(reports.list.substr(reports.list.size() - 2), "\r\f") << what;
  EXPECT_EQ(reports.former.back(), '\f') << what;
  const std::string& requirements = reports.requirements;
  // The message about missing certificates is the whole report and carries no form feed, so it is
  // compared in full before the usual ending is looked for.
  EXPECT_TRUE(requirements == "Tiedot todisteista puuttuvat!\r\n" ||
              requirements.substr(requirements.size() - 3) == "\r\n\f")
      << what;
}

TEST(HostileFiles, DegenerateRegistersLoadAndPrint) {
  struct degenerate_case {
    const char* what;
    std::string bytes;
    int current;
    bool truncated;
  };
  // Expected counts follow from how lines split. The Ctrl-Z run before text is one overlong line,
  // cut, and "x" is the second entry, hence 2. The NUL bytes hold no line end, hence 1. Each CR of
  // the 1000 CR Ctrl-Z pairs ends a line, which makes far more than the 500 entries that are kept,
  // so truncated is set.
  const degenerate_case cases[] = {
      {"only Ctrl-Z, which is padding", repeat('\x1a', 100000), 0, false},
      {"Ctrl-Z lines before text", repeat('\x1a', 100000) + "\r\nx", 2, false},
      {"only CR", repeat('\r', 100000), 0, false},
      {"only LF CR pairs", repeat("\n\r", 1000), 0, false},
      {"NUL bytes", std::string(100000, '\0'), 1, false},
      {"CR Ctrl-Z pairs before text", repeat("\r\x1a", 1000) + "x", 500, true},
      {"former lines only, far chains",
       [] {
         std::string s;
         // Gives 500 lines, from "999>998x" down to "001>000x". Each points at an even number that
         // has no line of its own, so no chain reaches a current municipality and the current
         // count stays 0.
         for (int i = 999; i > 0; i -= 2) {
           char line[16];
           snprintf(line, sizeof line, "%03d>%03dx\r\n", i, i - 1);
           s += line;
         }
         return s;
       }(),
       0, false},
  };
  for (const degenerate_case& c : cases) {
    municipality_register reg = register_of(c.bytes);
    EXPECT_EQ(reg.current_count, c.current) << c.what;
    EXPECT_EQ(reg.truncated, c.truncated) << c.what;
    // Current and former entries are held to one common limit, so their sum is checked and not
    // each count alone.
    EXPECT_LE(reg.current_count + reg.former_count, MAX_MUNICIPALITIES) << c.what;
    expect_reports_close(reg, certificate_set{}, c.what);
  }
}

TEST(HostileFiles, NamesHoldingEveryByteAreStoredAndPrintedAsTheyAre) {
  std::string file;
  std::vector<std::string> names;
  // Sixteen names of sixteen neighbouring byte values each. NUL, CR, LF and Ctrl-Z are left out
  // because they can end a name, a line or the text. The row from 0x20 starts with a space, which
  // must survive, and the row from 0x30 starts with digits, so just three digits may be taken as
  // the number.
  for (int first = 0; first < 256; first += 16) {
    std::string name;
    for (int byte = first; byte < first + 16 && name.size() < 19; byte++) {
      if (byte != 0 && byte != '\r' && byte != '\n' && byte != 0x1a) {
        name += static_cast<char>(byte);
      }
    }
    char number[8];
    // Numbers run from 100 to 115 in the order of the file, so slot i can be compared with
    // names[i].
    snprintf(number, sizeof number, "%03d", 100 + first / 16);
    file += number + name + "\r\n";
    names.push_back(name);
  }
  // The length 11 is given because the literal holds a NUL, at which a plain conversion to
  // std::string would stop. The Ctrl-Z is followed by text and is therefore data.
  file += std::string("200\x1a\0zero\r\n", 11);
  municipality_register reg = register_of(file);
  ASSERT_EQ(reg.current_count, 17);
  for (size_t i = 0; i < names.size(); i++) {
    EXPECT_EQ(std::string(reg.municipalities[i].name), names[i]) << i;
  }
  EXPECT_EQ(std::string(reg.municipalities[16].name), "\x1a") << "a NUL ends the name";
  std::string list = reports_of(reg, certificate_set{}).list;
  for (const std::string& name : names) {
    EXPECT_NE(list.find(name), std::string::npos);
  }
}

// Each Ctrl-Z of a run of padding asks whether only padding follows: a long run before text
// must not be scanned again for every one of them.
TEST(HostileFiles, LongCtrlZRunsBeforeTextAreReadInLinearTime) {
  municipality_register reg = register_of("101A\r\n");
  auto start = std::chrono::steady_clock::now();
  // Three million lines of three bytes each. Scanning the rest again at each Ctrl-Z would read
  // some 4.5 MB on average three million times, over 10^13 bytes, far beyond the ten seconds
  // allowed below.
  certificate_set certs = certificates_of(repeat("\x1a\r\n", 3000000) + "Todiste: OHCA\r\n", reg);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(certs.certificate_count, 1) << "text after the run is read";
  EXPECT_LT(seconds, 10.0);
  std::cout << "9 MB of Ctrl-Z lines before text read in " << seconds << " s\n";
}

TEST(HostileFiles, TenThousandCertificatesKeepTheFirstSix) {
  municipality_register reg = register_of("101A\r\n");
  std::string file;
  for (int i = 0; i < 10000; i++) {
    file += "Todiste OHCA-" + std::to_string(i) + "\r\nOH1 Kaikki 99999999999999999999 -5\r\n";
  }
  int result;
  certificate_set certs = certificates_of(file, reg, &result);
  // Too many certificates is no failure: the result stays 0 and only the truncated flag tells of
  // it.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(certs.certificate_count, MAX_CERTIFICATES);
  EXPECT_TRUE(certs.truncated);
  // The last slot still holds the sixth certificate read, so the 9994 after it have overwritten
  // nothing.
  EXPECT_STREQ(certs.certificates[5].name, "OHCA-5");
  // The register has one municipality in district 1, so the second value of the OH1 line,
  // 99999999999999999999, comes down to 1.
  EXPECT_EQ(certs.certificates[5].minimums[1][1], 1) << "capped at the district";
  expect_reports_close(reg, certs, "six certificates");
}

// A 100 MB register loads in bounded time and memory; the figures are measured separately.
TEST(HostileFiles, HugeRegistersAreReadAndTheProgramEnds) {
  struct huge_case {
    const char* what;
    std::string count_line;
  };
  for (const huge_case& c : {huge_case{"random bytes", "Luin 500 kuntaa\r\n"},
                             huge_case{"one endless line", "Luin 1 kuntaa\r\n"}}) {
    sample_directory dir;
    {
      // The stream lives in its own block so that it is flushed and closed before the program
      // opens the file.
      std::ofstream out(dir.path() + "/OHCS.TXT", std::ios::binary);
      // A fixed seed gives the same bytes on each run, so a failure can be repeated.
      std::mt19937 random(12345);
      std::string block(1 << 20, 'x');
      for (int mb = 0; mb < 100; mb++) {
        // Character 5 of the expected line is the first digit of the count: '5' selects random
        // bytes, '1' keeps the block of 'x' without any line end.
        if (c.count_line[5] == '5') {
          for (char& byte : block) {
            byte = static_cast<char>(random());
          }
        }
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
      }
    }
    program_run run(dir.path(), program_run::input::pipe);
    // With its input at an end the program leaves the menu by itself, so the exit status shows
    // that loading finished.
    run.close_input();
    EXPECT_EQ(run.wait_exit(60000), 0) << c.what;
    EXPECT_NE(run.output.find(c.count_line), std::string::npos) << c.what;
  }
}

TEST(HostileFiles, DataFilesThatAreNoRegularFilesCountAsMissing) {
  struct special_case {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  // Each of these would trouble a plain open and read: a FIFO without a writer blocks on opening,
  // /dev/zero has no end, and a directory opens for reading but gives no data.
  const special_case cases[] = {
      {"a FIFO", [](const std::string& path) { mkfifo(path.c_str(), 0600); }},
      {"a link to /dev/zero",
       [](const std::string& path) { EXPECT_EQ(symlink("/dev/zero", path.c_str()), 0); }},
      {"a directory", [](const std::string& path) { mkdir(path.c_str(), 0700); }},
  };
  for (const special_case& c : cases) {
    for (const char* name : {"OHCS.TXT", "OHCAS.TXT"}) {
      sample_directory dir;
      std::string path = dir.path() + "/" + name;
      // The path must be free first, since mkfifo, symlink and mkdir fail on a name that exists.
      std::remove(path.c_str());
      c.make(path);
      program_run run(dir.path(), program_run::input::pipe);
      run.close_input();
      bool is_register = strcmp(name, "OHCS.TXT") == 0;
      // Without the register the program cannot go on and exits with 3; without the certificates
      // it still loads 497 municipalities and ends with 0. The short wait makes a blocked open
      // fail the test.
      EXPECT_EQ(run.wait_exit(2000), is_register ? 3 : 0) << c.what << " as " << name;
      EXPECT_NE(
          run.output.find(is_register ? "OHCS.TXT kateissa\n"
                                      : "Luin 497 kuntaa\r\nTiedot todisteista puuttuvat\n\r"),
          std::string::npos)
          << c.what << " as " << name;
    }
  }
}

TEST(HostileEnvironment, ASignalEndsTheProgramWhileItLoads) {
  for (int signal_number : {SIGINT, SIGTERM, SIGQUIT}) {
    sample_directory dir;
    // 20 GB of one endless line, taking no disk: the load would go on for many seconds.
    ASSERT_EQ(truncate((dir.path() + "/OHCS.TXT").c_str(), 20LL << 30), 0);
    program_run run(dir.path());
    termios before = run.settings_before();
    // Gives the program time to get into the load, so that the signal arrives during it.
    usleep(300 * 1000);
    kill(run.pid(), signal_number);
    // The status is 128 plus the signal number: 130 for SIGINT, 143 for SIGTERM, 131 for SIGQUIT.
    EXPECT_EQ(run.wait_exit(1000), signal_number == SIGINT ? 130 : 128 + signal_number)
        << signal_number;
    termios after = run.settings();
    EXPECT_EQ(after.c_lflag, before.c_lflag) << signal_number;
    EXPECT_EQ(after.c_iflag, before.c_iflag) << signal_number;
  }
}

TEST(HostileEnvironment, UnwritableDestinationsAreToldAndTheMenuComesBack) {
  struct destination_case {
    std::string typed;
    // Tells whether the K/E question comes first: it is asked for a file that is already there.
    bool exists;
  };
  // A file that cannot be opened for writing: for root, whom file modes do not stop, one that
  // the kernel refuses.
  std::string read_only = geteuid() == 0 ? "\\sys\\kernel\\notes" : "LUKU.TXT";
  std::vector<destination_case> cases = {{"EIOLE\\KUNNAT.TXT", false}, {read_only, true}};
  // lpt2 is /dev/lp1, which most machines lack: it must not be created as a file.
  bool no_second_printer = access("/dev/lp1", F_OK) != 0;
  if (no_second_printer) {
    cases.push_back({"lpt2", false});
  }
  for (const destination_case& c : cases) {
    sample_directory dir;
    if (c.typed == "LUKU.TXT") {
      std::ofstream(dir.path() + "/LUKU.TXT") << "vanha";
      // The mode is changed after the text is written, as the file could not be opened for writing
      // afterwards.
      chmod((dir.path() + "/LUKU.TXT").c_str(), 0444);
    }
    program_run run(dir.path());
    ASSERT_TRUE(run.wait_for(PROMPT));
    run.send("kt" + c.typed + "\r");
    if (c.exists) {
      ASSERT_TRUE(run.wait_for("K/E ")) << c.typed;
      run.send("k");
    }
    EXPECT_TRUE(run.wait_for("Tiedoston '" + c.typed + "' avaaminen ei onnistu!\r\n")) << c.typed;
    run.send(" ");
    // The first prompt is already in the output, so the second one is what shows that the menu is
    // back.
    ASSERT_TRUE(run.wait_for(PROMPT, 2)) << c.typed;
    run.send("x");
    EXPECT_EQ(run.wait_exit(), 0);
  }
  if (no_second_printer) {
    EXPECT_NE(access("/dev/lp1", F_OK), 0) << "no file was made in place of the device";
  }
}

TEST(HostileEnvironment, ClosedOrRedirectedStandardStreams) {
  sample_directory dir;
  program_run closed(dir.path(), program_run::input::closed);
  EXPECT_EQ(closed.wait_exit(), 0);
  EXPECT_NE(closed.output.find("Luin 497 kuntaa"), std::string::npos);

  const std::string in_dir = "cd '" + dir.path() + "' && '" KUNNAT_BINARY "' </dev/null ";
  for (const std::string& redirect : {std::string(">&-"), std::string(">screen.txt 2>&1")}) {
    // The value from system is a wait status, so it has to be taken apart with WIFEXITED and
    // WEXITSTATUS before it is compared.
    int status = system((in_dir + redirect).c_str());
    ASSERT_TRUE(WIFEXITED(status)) << redirect;
    EXPECT_EQ(WEXITSTATUS(status), 0) << redirect;
  }
  EXPECT_EQ(dir.file("screen.txt").substr(0, 17), "Luin 497 kuntaa\r\n");
}

}  // namespace
