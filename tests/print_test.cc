// Printing through a real print service of the tests' own (print_service.sh): the printer
// devices reach its default destination, here named by LPDEST.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "console/output/printer_cups.h"
#include "program_run.h"
#include "support.h"
#include "text/cp437.h"

namespace fs = std::filesystem;

namespace {

const std::string PROMPT = "Valinta: ";
const std::string MISSING = "Kirjoitin on kateissa!\r\n";
const std::string WRITE_FAILED = "Raportin kirjoittaminen ei onnistunut!\r\n";

// Runs command through the shell and returns what it wrote to standard output. A pipe that cannot
// be opened gives the empty string and the exit status is dropped, so a caller judges failure by
// the text: atoi makes 0 of an empty one.
std::string command_output(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return output;
  }
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    output.append(buffer, n);
  }
  pclose(pipe);
  return output;
}

// Turns a golden file into the text the print service should receive. The loop takes unsigned char
// because a plain char may be negative from 0x80 on: byte 0x84 must index entry 132 of the table.
std::string utf8_of(const std::string& cp437) {
  std::string text;
  for (unsigned char byte : cp437) {
    // Three bytes are enough, since the characters of code page 437 lie below U+10000.
    char out[3];
    // Line ends and form feeds go through as control codes, not as whatever the table has for
    // them.
    if (byte == '\r' || byte == '\n' || byte == '\f') {
      text += static_cast<char>(byte);
    } else {
      // Arguments are evaluated before the call, so out is filled by the time append copies it.
      text.append(out, utf8_encode(cp437_unicode[byte], out));
    }
  }
  return text;
}

// A path that appears under directory once a test has run, waited for up to timeout_ms.
fs::path new_file(const fs::path& directory, const std::vector<fs::path>& before,
                  const std::string& suffix, int timeout_ms = 15000) {
  // The caller must have listed the directory before the print, or the new file would pass for an
  // old one. A steady clock keeps the limit right if the system's time is set meanwhile.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    // A directory that cannot be opened gives an empty loop and another try 50 ms later, not an
    // exception.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(directory, ignored)) {
      const std::string name = entry.path().filename().string();
      // The lengths are compared first, as the subtraction would wrap around for a name shorter
      // than the suffix.
      if (name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix &&
          std::find(before.begin(), before.end(), entry.path()) == before.end()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let it be written out
        return entry.path();
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Time ran out; the callers test for this empty path.
  return {};
}

// The snapshot that new_file compares with. A directory that cannot be opened counts as empty, so
// one that does not exist can still be compared before and after.
std::vector<fs::path> files_in(const fs::path& directory) {
  std::vector<fs::path> files;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(directory, ignored)) {
    files.push_back(entry.path());
  }
  return files;
}

// One print service serves the whole suite, so captured files and logged jobs pile up from test to
// test. A test therefore takes a listing or a count before it prints and looks only at the
// difference.
class Printing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { start_service(""); }
  // The option is joined straight to the directory's name on the script's command line, so it must
  // begin with a space, as " no-history" does.
  static void start_service(const std::string& option) {
    if (system("PATH=$PATH:/usr/sbin:/sbin command -v cupsd >/dev/null 2>&1") != 0) {
      return;  // every test skips itself
    }
    // mkdtemp writes the name over the six X's, so this must be an array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/kunnat-print-XXXXXX";
    service_ = mkdtemp(pattern);
    // The script's output is read as the daemon's process id. Output without a number gives 0,
    // which SetUp takes as no service.
    std::string pid =
        command_output(KUNNAT_TESTS_DIR "/print_service.sh start " + service_ + option);
    cupsd_pid_ = atoi(pid.c_str());
  }
  static void TearDownTestSuite() {
    // The service is stopped before its directory, which holds its socket and logs, is removed. An
    // empty name means that none was started.
    if (!service_.empty()) {
      command_output(KUNNAT_TESTS_DIR "/print_service.sh stop " + service_);
      std::error_code ignored;
      fs::remove_all(service_, ignored);
      service_.clear();
    }
  }
  void SetUp() override {
    // A skip in SetUp also keeps the test's body from running.
    if (cupsd_pid_ <= 0) {
      GTEST_SKIP() << "needs cupsd (Debian: cups)";
    }
  }

  // The program with the service's queue (or none) as the default destination.
  program_run::environment printing_to(const std::string& queue, const std::string& home = "") {
    // An entry with an equals sign sets a variable and a bare name unsets it. PRINTER goes because
    // CUPS takes a default destination from it too, and HOME is moved so that no saved options of
    // the real user choose a queue.
    program_run::environment changes = {"CUPS_SERVER=" + service_ + "/cups.sock",
                                        "CUPS_SERVERROOT=" + service_,
                                        "HOME=" + (home.empty() ? service_ : home), "PRINTER"};
    // An empty queue unsets LPDEST as well, which leaves the program with no default destination
    // from the environment.
    changes.push_back(queue.empty() ? "LPDEST" : "LPDEST=" + queue);
    return changes;
  }

  // How many jobs the service has been given so far.
  static int jobs_submitted() {
    // Each request to create a job leaves its operation name in the access log, so the matches are
    // the jobs. The figure is for the service's whole life; a test subtracts the one it took
    // before printing.
    std::string log = file_contents(service_ + "/log/access_log");
    int jobs = 0;
    for (size_t at = log.find(" Create-Job "); at != std::string::npos;
         at = log.find(" Create-Job ", at + 1)) {
      jobs++;
    }
    return jobs;
  }

  // Menu entries, each followed by K for the printer, in one run; returns the seconds until
  // the dialog had answered and the menu was back, and what the screen showed.
  double print_from_menu(const std::string& queue, const std::string& entries, std::string* screen,
                         const std::string& answer_text = "", const std::string& home = "") {
    // For entries "ke" the keys sent are k, k, e, k, and the menu's prompt is awaited for the
    // second and then the third time. The waits use EXPECT, so a timeout is recorded but the
    // function still runs to its end and fills screen.
    sample_directory dir;
    program_run run(dir.path(), program_run::input::terminal, "C.UTF-8", printing_to(queue, home));
    EXPECT_TRUE(run.wait_for(PROMPT));
    // The clock starts once the menu is up, so the program's start is not part of the time.
    auto start = std::chrono::steady_clock::now();
    int prompts = 1;
    for (char entry : entries) {
      run.send(std::string(1, entry) + "k");
      if (!answer_text.empty()) {
        // wait_for counts matches in all the output so far. Before the increment below, prompts is
        // also the number of this entry, hence of the answers expected.
        EXPECT_TRUE(run.wait_for(answer_text, prompts, 20000)) << run.output;
        run.send(" ");
      }
      EXPECT_TRUE(run.wait_for(PROMPT, ++prompts, 20000)) << run.output;
    }
    // Taken before the program is told to end, so that its exit does not count.
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.send("x");
    EXPECT_EQ(run.wait_exit(), 0);
    *screen = run.output;
    return seconds;
  }

  static std::string service_;
  // 0 until a service has started; the tests also signal this process.
  static int cupsd_pid_;
};

std::string Printing::service_;
int Printing::cupsd_pid_ = 0;

TEST_F(Printing, TheJobIsTheReportInUtf8WithItsOptions) {
  std::vector<fs::path> before = files_in(service_ + "/captured");
  int jobs_before = jobs_submitted();
  std::string screen;
  print_from_menu("capture", "k", &screen);
  EXPECT_EQ(screen.find(MISSING), std::string::npos);
  EXPECT_EQ(screen.find(WRITE_FAILED), std::string::npos);
  fs::path data = new_file(service_ + "/captured", before, ".data");
  ASSERT_FALSE(data.empty());
  EXPECT_EQ(file_contents(data), utf8_of(file_contents(KUNNAT_TESTS_DIR "/golden/KUNNAT.TXT")));
  // Cuts the five characters of ".data"; the options and the title of the same job lie beside it
  // under the same stem.
  std::string stem = data.string().substr(0, data.string().size() - 5);
  std::string options = file_contents(stem + ".options");
  // Each option is looked for by itself, so their order in the job does not matter.
  for (const char* option : {"cpi=12", "lpi=7", "page-left=36", "page-right=36", "page-top=24",
                             "page-bottom=24", "noprettyprint", "nowrap"}) {
    EXPECT_NE(options.find(option), std::string::npos) << option << " in " << options;
  }
  EXPECT_EQ(file_contents(stem + ".title"), "Kuntaluettelo (nykyiset kunnat)\n");
  EXPECT_EQ(jobs_submitted() - jobs_before, 1) << "one print, one job";
}

TEST_F(Printing, AReportThatContinuesThePagesStartsItsJobWithoutAFormFeed) {
  const std::string former = file_contents(KUNNAT_TESTS_DIR "/golden/ENTISET.TXT");
  ASSERT_EQ(former[0], '\f') << "the former list after the list, in one run";
  std::vector<fs::path> before = files_in(service_ + "/captured");
  int jobs_before = jobs_submitted();
  std::string screen;
  print_from_menu("capture", "ke", &screen);
  std::string former_job;
  // The two jobs may be found in either order, so the title tells which is the former list. Adding
  // each file to before makes the next search return the other one.
  for (int i = 0; i < 2; i++) {
    fs::path data = new_file(service_ + "/captured", before, ".data");
    ASSERT_FALSE(data.empty()) << i;
    before.push_back(data);
    std::string stem = data.string().substr(0, data.string().size() - 5);
    if (file_contents(stem + ".title") == "Entisten kuntien kelpoisuus nykykuntina\n") {
      former_job = file_contents(data.string());
    }
  }
  EXPECT_EQ(former_job, utf8_of(former.substr(1))) << "every byte but the leading form feed";
  EXPECT_EQ(jobs_submitted() - jobs_before, 2);
}

TEST_F(Printing, APdfPrinterGetsOnePagePerReportPageAndNoHomeIsTouched) {
  if (!fs::exists(service_ + "/pdf-queue")) {
    GTEST_SKIP() << "the print service has no cups-pdf queue here (no mount namespace)";
  }
  const fs::path pdf_dir = service_ + "/pdf";
  // A user's own PDFs, as cups-pdf would have made them, in the home the program is given; and
  // the home of the user's account, which cups-pdf would use.
  char pattern[] = "/tmp/kunnat-home-XXXXXX";
  const fs::path home = mkdtemp(pattern);
  fs::create_directories(home / "PDF");
  const fs::path own = home / "PDF" / "Kuntaluettelo__nykyiset_kunnat_-job_1.pdf";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // program runs.
  std::ofstream(own) << "the user's own";
  // Taken from the user database and not from HOME, which the program gets changed.
  const fs::path account_pdf = fs::path(getpwuid(geteuid())->pw_dir) / "PDF";
  const std::vector<fs::path> account_before = files_in(account_pdf);

  struct report_case {
    char entry;
    int pages;
    std::vector<std::string> texts;
  };
  // The texts are UTF-8 bytes, as pdftotext is expected to give them, and include accented letters
  // and a box corner to show that the characters survive the conversion.
  const report_case cases[] = {
      {'k', 3, {"SUOMEN KUNNAT", "sivu 1", "sivu 3", "Br\xC3\xA4nd\xC3\xB6", "OH4 (jatkuu)"}},
      {'t',
       3,
       {"Ty\xC3\xB6skentelyluokka", "\xE2\x95\x94", "Revontulitodiste", "\xE2\x89\xA5 144 MHz"}},
  };
  for (const report_case& c : cases) {
    std::vector<fs::path> before = files_in(pdf_dir);
    int jobs_before = jobs_submitted();
    std::string screen;
    print_from_menu("pdf", std::string(1, c.entry), &screen, "", home.string());
    fs::path pdf = new_file(pdf_dir, before, ".pdf", 30000);
    ASSERT_FALSE(pdf.empty()) << "menu " << c.entry;
    std::string info = command_output("pdfinfo '" + pdf.string() + "' 2>/dev/null");
    // The spaces follow pdfinfo's column layout, and the line end keeps 3 pages from matching 30.
    EXPECT_NE(info.find("Pages:           " + std::to_string(c.pages) + "\n"), std::string::npos)
        << info;
    std::string text = command_output("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null");
    for (const std::string& expected : c.texts) {
      EXPECT_NE(text.find(expected), std::string::npos) << expected << " in menu " << c.entry;
    }
    EXPECT_EQ(jobs_submitted() - jobs_before, 1) << "menu " << c.entry << ": one print, one job";
  }
  // The user's file must be the only one there, with its content unchanged, although its name
  // resembles one for the same report.
  EXPECT_EQ(files_in(home / "PDF"), std::vector<fs::path>{own});
  EXPECT_EQ(file_contents(own.string()), "the user's own");
  EXPECT_EQ(files_in(account_pdf), account_before) << "nothing written into " << account_pdf;
  fs::remove_all(home);
}

TEST_F(Printing, NoDestinationOrARejectingQueueIsAMissingPrinter) {
  // The empty name leaves no default destination at all; the other two name a queue that cannot
  // take the job.
  for (const std::string& queue :
       {std::string(""), std::string("nosuchqueue"), std::string("rejecting")}) {
    std::string screen;
    double seconds = print_from_menu(queue, "k", &screen, MISSING);
    EXPECT_NE(screen.find(MISSING), std::string::npos) << "queue '" << queue << "'";
    EXPECT_LT(seconds, 2.0) << "queue '" << queue << "'";
  }
}

TEST_F(Printing, AHungPrintServiceDoesNotFreezeTheProgram) {
  // A stopped process keeps its socket, so the program may connect and then wait for an answer
  // that does not come.
  kill(cupsd_pid_, SIGSTOP);
  std::string screen;
  double seconds = print_from_menu("capture", "k", &screen, MISSING);
  // Resumed before the checks, because later tests and the teardown use the same service.
  kill(cupsd_pid_, SIGCONT);
  EXPECT_NE(screen.find(MISSING), std::string::npos);
  EXPECT_LT(seconds, 6.0);
  std::cout << "missing printer told after " << seconds << " s with the service stopped\n";
}

TEST_F(Printing, AFailingFilterIsAWriteError) {
  std::string screen;
  print_from_menu("failing", "e", &screen, WRITE_FAILED);
  EXPECT_NE(screen.find(WRITE_FAILED), std::string::npos);
}

// W and A print from their viewer as the reports of the menu do: the job is the report that T
// writes, there in UTF-8 with LF, here as the printer takes code page 437 with CR LF.
TEST_F(Printing, WAndAPrintFromTheViewerAsTheyAlwaysHave) {
  sample_directory dir;
  for (const char* name : {"LOKI.ADI", "OMAT.TXT"}) {
    fs::copy_file(fs::path(KUNNAT_EXAMPLES_DIR) / name, fs::path(dir.path()) / name);
  }
  // The log is named on the command line, so the program has contacts to report on without a
  // further menu step.
  program_run run(dir.path(), program_run::input::terminal, "C.UTF-8", printing_to("capture"),
                  {"LOKI.ADI"});
  ASSERT_TRUE(run.wait_for(PROMPT));
  struct viewed_case {
    const char* keys;
    std::string title;
    const char* file;
  };
  const viewed_case cases[] = {{"w", "Workkimistiedot", "W.TXT"}, {"a1", "Awardianomus", "A.TXT"}};
  int prompts = 1;
  for (const viewed_case& c : cases) {
    std::vector<fs::path> before = files_in(service_ + "/captured");
    int jobs_before = jobs_submitted();
    run.send(c.keys);
    ASSERT_TRUE(run.wait_for(c.title + ": rivit 1-22/")) << run.output;
    run.send("k");
    // Each round adds one such message, so the round's number in prompts is also the count to wait
    // for.
    ASSERT_TRUE(run.wait_for("Raportti meni kirjoittimelle", prompts, 20000)) << run.output;
    // The same viewer then writes the report to a file, which becomes the expected content of the
    // job.
    run.send(std::string("t") + c.file + "\r");
    ASSERT_TRUE(run.wait_for(std::string("Raportti on tiedostossa ") + c.file)) << run.output;
    run.send("\x1b");
    ASSERT_TRUE(run.wait_for(PROMPT, ++prompts)) << run.output;
    fs::path data = new_file(service_ + "/captured", before, ".data");
    ASSERT_FALSE(data.empty()) << c.title;
    std::string file = dir.file(c.file);
    std::string with_cr_lf;
    // "a\nb" becomes "a\r\nb"; all other bytes stay as they are.
    for (char byte : file) {
      with_cr_lf += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
    }
    EXPECT_EQ(file_contents(data), with_cr_lf) << c.title;
    std::string stem = data.string().substr(0, data.string().size() - 5);
    EXPECT_EQ(file_contents(stem + ".title"), c.title + "\n");
    EXPECT_EQ(jobs_submitted() - jobs_before, 1) << c.title << ": one print, one job";
  }
  run.send("x");
  EXPECT_EQ(run.wait_exit(), 0);
  EXPECT_EQ(run.output.find(MISSING), std::string::npos);
}

// A service that keeps no job history forgets each job as soon as it has ended: a job that it
// no longer knows once it had taken it has been printed.
class PrintingWithoutHistory : public Printing {
 protected:
  // Hides the base's function of the same name, so this suite starts a service of its own with the
  // option.
  static void SetUpTestSuite() { start_service(" no-history"); }
};

TEST_F(PrintingWithoutHistory, AJobTheServiceHasForgottenWasPrinted) {
  std::vector<fs::path> before = files_in(service_ + "/captured");
  std::string screen;
  print_from_menu("capture", "k", &screen);
  EXPECT_EQ(screen.find(WRITE_FAILED), std::string::npos) << screen;
  EXPECT_FALSE(new_file(service_ + "/captured", before, ".data").empty());
}

// The print library is loaded by its run-time name at the first print; a library that is not
// there, or that lacks a function printing calls, is no printer.
TEST(PrintLibrary, LoadsByItsRunTimeNameOnlyWithEveryFunction) {
  EXPECT_TRUE(print_library_loads(CUPS_LIBRARY_FILE));
  EXPECT_FALSE(print_library_loads("libkunnat-no-such-library.so.0"));
  // The mathematics library exists but has no CUPS functions, which tests the second reason for a
  // refusal.
  EXPECT_FALSE(print_library_loads("libm.so.6"));
}

}  // namespace
