// Printing through a real print service of the tests' own (print_service.sh): the printer
// devices reach its default destination, here named by LPDEST.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "program_run.h"
#include "support.h"
#include "text/cp437.h"

namespace fs = std::filesystem;

namespace {

const std::string PROMPT = "Valinta: ";
const std::string MISSING = "Kirjoitin on kateissa!\r\n";
const std::string WRITE_FAILED = "Raportin kirjoittaminen ei onnistunut!\r\n";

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

std::string utf8_of(const std::string& cp437) {
  std::string text;
  for (unsigned char byte : cp437) {
    char out[3];
    if (byte == '\r' || byte == '\n' || byte == '\f') {
      text += static_cast<char>(byte);
    } else {
      text.append(out, utf8_encode(cp437_unicode[byte], out));
    }
  }
  return text;
}

// A path that appears under directory once a test has run, waited for up to timeout_ms.
fs::path new_file(const fs::path& directory, const std::vector<fs::path>& before,
                  const std::string& suffix, int timeout_ms = 15000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(directory, ignored)) {
      const std::string name = entry.path().filename().string();
      if (name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix &&
          std::find(before.begin(), before.end(), entry.path()) == before.end()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let it be written out
        return entry.path();
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

std::vector<fs::path> files_in(const fs::path& directory) {
  std::vector<fs::path> files;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(directory, ignored)) {
    files.push_back(entry.path());
  }
  return files;
}

class Printing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (geteuid() != 0 || system("command -v cupsd >/dev/null 2>&1") != 0) {
      return;  // every test skips itself
    }
    char pattern[] = "/tmp/kunnat-print-XXXXXX";
    service_ = mkdtemp(pattern);
    std::string pid = command_output(KUNNAT_TESTS_DIR "/print_service.sh start " + service_);
    cupsd_pid_ = atoi(pid.c_str());
  }
  static void TearDownTestSuite() {
    if (!service_.empty()) {
      command_output(KUNNAT_TESTS_DIR "/print_service.sh stop " + service_);
      std::error_code ignored;
      fs::remove_all(service_, ignored);
      service_.clear();
    }
  }
  void SetUp() override {
    if (cupsd_pid_ <= 0) {
      GTEST_SKIP() << "needs root and cupsd (Debian: cups, printer-driver-cups-pdf)";
    }
  }

  // The program with the service's queue (or none) as the default destination.
  program_run::environment printing_to(const std::string& queue) {
    program_run::environment changes = {"CUPS_SERVER=" + service_ + "/cups.sock",
                                        "CUPS_SERVERROOT=" + service_, "HOME=" + service_,
                                        "PRINTER"};
    changes.push_back(queue.empty() ? "LPDEST" : "LPDEST=" + queue);
    return changes;
  }

  // Menu entry, then K for the printer; returns the seconds until the dialog had answered
  // and the menu was back, and what the screen showed.
  double print_from_menu(const std::string& queue, char entry, std::string* screen,
                         const std::string& answer_text = "") {
    sample_directory dir;
    program_run run(dir.path(), program_run::input::terminal, "C.UTF-8", printing_to(queue));
    EXPECT_TRUE(run.wait_for(PROMPT));
    auto start = std::chrono::steady_clock::now();
    run.send(std::string(1, entry) + "k");
    if (!answer_text.empty()) {
      EXPECT_TRUE(run.wait_for(answer_text, 1, 20000)) << run.output;
      run.send(" ");
    }
    EXPECT_TRUE(run.wait_for(PROMPT, 2, 20000)) << run.output;
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.send("x");
    EXPECT_EQ(run.wait_exit(), 0);
    *screen = run.output;
    return seconds;
  }

  static std::string service_;
  static int cupsd_pid_;
};

std::string Printing::service_;
int Printing::cupsd_pid_ = 0;

TEST_F(Printing, TheJobIsTheReportInUtf8WithItsOptions) {
  std::vector<fs::path> before = files_in(service_ + "/captured");
  std::string screen;
  print_from_menu("capture", 'k', &screen);
  EXPECT_EQ(screen.find(MISSING), std::string::npos);
  EXPECT_EQ(screen.find(WRITE_FAILED), std::string::npos);
  fs::path data = new_file(service_ + "/captured", before, ".data");
  ASSERT_FALSE(data.empty());
  EXPECT_EQ(file_contents(data), utf8_of(file_contents(KUNNAT_TESTS_DIR "/golden/KUNNAT.TXT")));
  std::string stem = data.string().substr(0, data.string().size() - 5);
  std::string options = file_contents(stem + ".options");
  for (const char* option : {"cpi=12", "lpi=7", "page-left=36", "page-right=36", "page-top=24",
                             "page-bottom=24", "noprettyprint", "nowrap"}) {
    EXPECT_NE(options.find(option), std::string::npos) << option << " in " << options;
  }
  EXPECT_EQ(file_contents(stem + ".title"), "Kuntaluettelo (nykyiset kunnat)\n");
}

TEST_F(Printing, APdfPrinterGetsOnePagePerReportPage) {
  const fs::path pdf_dir = fs::path(getpwuid(geteuid())->pw_dir) / "PDF";
  struct report_case {
    char entry;
    int pages;
    std::vector<std::string> texts;
  };
  const report_case cases[] = {
      {'k', 3, {"SUOMEN KUNNAT", "sivu 1", "sivu 3", "Br\xC3\xA4nd\xC3\xB6", "OH4 (jatkuu)"}},
      {'t',
       3,
       {"Ty\xC3\xB6skentelyluokka", "\xE2\x95\x94", "Revontulitodiste", "\xE2\x89\xA5 144 MHz"}},
  };
  for (const report_case& c : cases) {
    std::vector<fs::path> before = files_in(pdf_dir);
    std::string screen;
    print_from_menu("pdf", c.entry, &screen);
    fs::path pdf = new_file(pdf_dir, before, ".pdf", 30000);
    ASSERT_FALSE(pdf.empty()) << "menu " << c.entry;
    std::string info = command_output("pdfinfo '" + pdf.string() + "' 2>/dev/null");
    EXPECT_NE(info.find("Pages:           " + std::to_string(c.pages) + "\n"), std::string::npos)
        << info;
    std::string text = command_output("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null");
    for (const std::string& expected : c.texts) {
      EXPECT_NE(text.find(expected), std::string::npos) << expected << " in menu " << c.entry;
    }
    fs::remove(pdf);
  }
}

TEST_F(Printing, NoDestinationOrARejectingQueueIsAMissingPrinter) {
  for (const std::string& queue :
       {std::string(""), std::string("nosuchqueue"), std::string("rejecting")}) {
    std::string screen;
    double seconds = print_from_menu(queue, 'k', &screen, MISSING);
    EXPECT_NE(screen.find(MISSING), std::string::npos) << "queue '" << queue << "'";
    EXPECT_LT(seconds, 2.0) << "queue '" << queue << "'";
  }
}

TEST_F(Printing, AHungPrintServiceDoesNotFreezeTheProgram) {
  kill(cupsd_pid_, SIGSTOP);
  std::string screen;
  double seconds = print_from_menu("capture", 'k', &screen, MISSING);
  kill(cupsd_pid_, SIGCONT);
  EXPECT_NE(screen.find(MISSING), std::string::npos);
  EXPECT_LT(seconds, 6.0);
  std::cout << "missing printer told after " << seconds << " s with the service stopped\n";
}

TEST_F(Printing, AFailingFilterIsAWriteError) {
  std::string screen;
  print_from_menu("failing", 'e', &screen, WRITE_FAILED);
  EXPECT_NE(screen.find(WRITE_FAILED), std::string::npos);
}

}  // namespace
