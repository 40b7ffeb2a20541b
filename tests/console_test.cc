// The console layer's pieces that every system shares: the Esc wait setting, the file
// replacement and the road of a report to its place.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/storage/replace_file.h"
#include "console/system_storage.h"
#include "console/terminal/key_decoder.h"
#include "dialogue/destination.h"
#include "scripted_console.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Only plain digits with a value from 1 to 2000 are taken; whatever else is set, or nothing at
// all, gives the default of 25.
TEST(EscapeWait, EscdelayIsMillisecondsFromOneToTwoThousand) {
  struct setting_case {
    const char* setting;
    int wait_ms;
  };
  // The null pointer stands for a variable that is not set. Both ends of the range are tried with
  // their neighbours outside it, 0 and 2001, and the row of twenty nines is too large for a 64-bit
  // integer, so a reading that overflowed would show.
  const setting_case cases[] = {
      {nullptr, 25},  {"", 25},
      {"100", 100},   {"1", 1},
      {"2000", 2000}, {"0", 25},
      {"2001", 25},   {"-5", 25},
      {"+50", 25},    {"50ms", 25},
      {" 50", 25},    {"abc", 25},
      {"1e3", 25},    {"99999999999999999999", 25},
  };
  for (const setting_case& c : cases) {
    EXPECT_EQ(key_decoder::escape_wait_ms(c.setting), c.wait_ms)
        << (c.setting == nullptr ? "unset" : c.setting);
  }
}

// Each case is judged three ways: the length returned, the line stored and the echo. An erasure
// that changed the line but not the screen, or the other way round, would therefore fail.
TEST(LineEditor, OnlyItsOwnKeysActAndNoOtherControlIsTakenOrEchoed) {
  struct edit_case {
    const char* what;
    std::string keys;
    std::string line;  // what Enter gives
    std::string echo;
  };
  // Erasing one letter echoes "\b \b": back, a blank over it, back again. In the second case
  // Backspace takes c, the pair 0 and 0x4B (Left) takes b, and d follows, which leaves "ad". Keys
  // with a zero byte need the s suffix, or the string would end at the zero. Literals are split
  // after a hex escape where the next letter would be read as a digit of it.
  const edit_case cases[] = {
      {"letters of code page 437", "M\x84kinen\r", "M\x84kinen", "M\x84kinen"},
      {"Backspace and Left erase one",
       "abc\b\0\x4B"
       "d\r"s,
       "ad", "abc\b \b\b \bd"},
      {"Ctrl-U erases the line",
       "ab\x15"
       "cd\r",
       "cd",
       "ab\b \b\b \b"
       "cd"},
      {"Ctrl-U on an empty line", "\x15\x15x\r", "x", "x"},
      {"Ctrl-U after Backspace", "abc\b\x15\r", "", "abc\b \b\b \b\b \b"},
      {"Tab and Ctrl-letters are passed over",
       "P\te\x01k\x07k\x0B\x1A\x1F"
       "a\x7F\r",
       "Pekka", "Pekka"},
      {"other extended keys are passed over",
       "a\0\x48\0\x4D"
       "b\r"s,
       "ab", "ab"},
  };
  for (const edit_case& c : cases) {
    scripted_terminal typing;
    typing.type(c.keys);
    // One more than the limit passed to the editor, for the zero that ends the line.
    char line[LINE_INPUT_MAX + 1];
    // This one stops the test on failure, since the contents of line mean nothing unless the read
    // gave the expected count.
    ASSERT_EQ(typing.read_edited_line(line, LINE_INPUT_MAX), static_cast<int>(c.line.size()))
        << c.what;
    EXPECT_EQ(std::string(line), c.line) << c.what;
    EXPECT_EQ(typing.screen, c.echo) << c.what;
  }
}

// Fails the N-th write (1 for the first) or the sync.
class failing_steps : public file_steps {
 public:
  // A fail_write of 0 fails no write, because the count is raised before it is compared and so
  // begins at 1.
  failing_steps(int fail_write, bool fail_sync) : fail_write_(fail_write), fail_sync_(fail_sync) {}
  long write(int fd, const char* bytes, size_t length) override {
    if (++writes_ == fail_write_) {
      errno = ENOSPC;
      return -1;
    }
    // A short count is a legal answer from a write, so the caller has to go on from where it
    // stopped. This also makes the contents take several calls, without which there would be no
    // fifth write to fail.
    return file_steps::write(fd, bytes, length < 100 ? length : 100);  // in pieces
  }
  bool sync(int fd) override { return !fail_sync_ && file_steps::sync(fd); }

 private:
  int fail_write_;
  bool fail_sync_;
  int writes_ = 0;
};

// Each case sets up the file anew, runs the replacement with the chosen failure and then looks at
// three things: the result, the bytes under the name and the number of entries in the directory.
TEST(ReplaceFile, TheFileHoldsTheOldOrTheWholeNewBytesAndNothingIsLeftBeside) {
  fs::path dir = fs::temp_directory_path() / "kunnat-replace-test";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // 11 bytes a hundred times is 1100, so pieces of 100 need eleven writes. A failure at the fifth
  // comes when 400 bytes are already out, which is where a half-written file could show.
  const std::string contents = repeat("uusi rivi\r\n", 100);
  struct replace_case {
    const char* what;
    bool exists;
    int fail_write;
    bool fail_sync;
  };
  const replace_case cases[] = {
      {"a new file", false, 0, false},           {"an existing file", true, 0, false},
      {"the first write fails", true, 1, false}, {"the fifth write fails", true, 5, false},
      {"the sync fails", true, 0, true},         {"a new file's write fails", false, 3, false},
  };
  for (const replace_case& c : cases) {
    fs::path file = dir / "OMAT.TXT";
    // The case before may have left its file here, and a case for a new file needs the name to be
    // free.
    fs::remove(file);
    if (c.exists) {
      std::ofstream(file, std::ios::binary) << "vanha";
    }
    failing_steps steps(c.fail_write, c.fail_sync);
    bool fails = c.fail_write != 0 || c.fail_sync;
    replace_result result = replace_file(file.string().c_str(), contents.data(), contents.size(),
                                         link_rule::refuse, steps);
    EXPECT_EQ(result, fails ? replace_result::failed : replace_result::replaced) << c.what;
    if (!fails) {
      EXPECT_EQ(file_contents(file.string()), contents) << c.what;
    } else if (c.exists) {
      EXPECT_EQ(file_contents(file.string()), "vanha") << c.what;
    } else {
      EXPECT_FALSE(fs::exists(file)) << c.what;
    }
    // The directory may be empty only where the replacement failed and there was no file before.
    // In the other cases exactly one entry is right, the old file or the new one.
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
      EXPECT_EQ(entry.path().filename(), "OMAT.TXT") << c.what << ": left beside it";
      entries++;
    }
    EXPECT_EQ(entries, fails && !c.exists ? 0 : 1) << c.what;
  }
  // Something other than a regular file under the name is refused with a result of its own, not
  // with the general failure.
  fs::create_directories(dir / "directory");
  EXPECT_EQ(replace_file((dir / "directory").string().c_str(), "x", 1, link_rule::refuse),
            replace_result::not_regular);
  fs::remove_all(dir);
}

// The reports that the terminal was given to show, and how often its screen was written out.
class recording_screen : public report_screen {
 public:
  // The bytes are copied by their length, so zeros and control codes would come through too. The
  // answer is always success, and the stream is not touched.
  bool show_report(const char* bytes, size_t length, FILE*) override {
    shown.emplace_back(bytes, length);
    return true;
  }
  void flush_screen() override { flushes++; }
  std::vector<std::string> shown;
  int flushes = 0;
};

// Each test runs with a fresh directory as the current one, so that the bare names it gives to the
// storage, such as E.TXT, land there and a listing shows whatever else was made.
class SystemStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    // One for each test: ctest runs them side by side.
    dir_ = fs::temp_directory_path() /
           (std::string("kunnat-storage-") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short may have left its directory behind, and its files would upset the
    // counts of entries.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The way back comes before the removal: otherwise the process would stand in a directory that
    // is being removed, which Windows refuses and which leaves the next test no valid current path
    // to save.
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  // A report of these bytes through the storage to name; what the close gave.
  int report_to(storage& files, const char* name, const std::string& report) {
    FILE* stream = files.open_output(name, "test");
    EXPECT_NE(stream, nullptr) << name;
    if (stream == nullptr) {
      // Neither the 0 nor the EOF that the tests expect from a close, so a failed open cannot pass
      // for either.
      return -2;
    }
    fwrite(report.data(), 1, report.size(), stream);
    return files.close_output(stream);
  }
  fs::path dir_;
  fs::path previous_;
};

TEST_F(SystemStorage, AReportGoesWholeToItsFileOrTheScreenAndOneByteTooManyLeavesTheOldFile) {
  recording_screen screen;
  system_storage files(screen);
  // The line ends, the Esc sequence, the backspace and the form feed must all arrive unchanged, in
  // the file and on the screen alike.
  const std::string report = "SUOMEN KUNNAT\r\n\x1b[2J\b\f";
  EXPECT_EQ(report_to(files, "E.TXT", report), 0);
  EXPECT_EQ(file_contents((dir_ / "E.TXT").string()), report);
  EXPECT_TRUE(screen.shown.empty()) << "a file is not shown";

  EXPECT_EQ(report_to(files, "con", report), 0);
  EXPECT_EQ(screen.shown, std::vector<std::string>{report}) << "the bytes as written";
  EXPECT_GE(screen.flushes, 2) << "the screen is written out before the work here";

  // The last two lengths are the two sides of the limit. REPORT_LIMIT bytes still replace the
  // file; one more makes the close give EOF, and the 3 bytes of "old" stay.
  for (size_t length : {size_t{5000}, size_t{70000}, REPORT_LIMIT, REPORT_LIMIT + 1}) {
    std::ofstream(dir_ / "E.TXT", std::ios::binary) << "old";
    const std::string largest(length, 'x');
    bool fits = length <= REPORT_LIMIT;
    EXPECT_EQ(report_to(files, "E.TXT", largest), fits ? 0 : EOF) << length;
    std::string left = file_contents((dir_ / "E.TXT").string());
    EXPECT_EQ(left.size(), fits ? length : 3u) << length;
    // Compared as a plain truth value, so that a failure does not print the whole report.
    EXPECT_TRUE(left == (fits ? largest : "old")) << length;
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      // E.TXT counts 1 and any other name 100, so the sum is 1 only when E.TXT is there alone; one
      // leftover would make it 101.
      entries += entry.path().filename() == "E.TXT" ? 1 : 100;
    }
    EXPECT_EQ(entries, 1) << length << ": no temporary file left";
  }
}

// A name that cannot be replaced fails at the open, before the report is made, with the
// dialogue's message for it, and nothing is made in its place or beside it.
TEST_F(SystemStorage, ANameThatCannotBeReplacedFailsAtTheOpenAndLeavesNothing) {
  fs::create_directories(dir_ / "SUB");
  std::ofstream(dir_ / "FILE") << "kept";
  fs::create_directories(dir_ / "RO");
  // Without the write right the directory can still be searched, but no file can be made in it.
  fs::permissions(dir_ / "RO", fs::perms::owner_read | fs::perms::owner_exec);
  struct name_case {
    const char* what;
    const char* name;
    bool exists;  // the overwrite question comes first, answered K
    bool as_root_too;
  };
  const name_case cases[] = {
      {"the empty name", "", false, true},
      {"a directory", "SUB", true, true},
      {"in a directory that is not there", "NOWHERE\\E.TXT", false, true},
      {"under a regular file", "FILE\\E.TXT", false, true},
      {"in a directory that may not be written", "RO\\E.TXT", false, false},
  };
#if defined(_WIN32)
  const bool privileged = true;  // a directory's read-only mark does not keep files out of it
#else
  // Root is not held back by the permission bits, so the case that relies on them is passed over
  // for it.
  const bool privileged = geteuid() == 0;
#endif
  std::vector<std::string> before = entries_below(dir_.string());
  recording_screen screen;
  system_storage files(screen);
  for (const name_case& c : cases) {
    if (privileged && !c.as_root_too) {
      continue;
    }
    scripted_terminal keys;
    keys.type(std::string("t") + c.name + "\r" + (c.exists ? "k" : ""));
    // The keys and the screen are scripted, but the storage is the real one, so the dialogue's
    // messages here answer to true failures of the file system.
    console view(keys, files);
    FILE* report = nullptr;
    EXPECT_EQ(choose_output(view, "test", &report), 0) << c.what;
    std::string asked = c.exists
                            ? std::string("Tiedosto '") + c.name +
                                  "' ennest\x84\x84n! Saanko kirjoittaa p\x84\x84lle? K/E K\r\n"
                            : "";
    EXPECT_EQ(keys.take_screen(), std::string("\r\nKirjoittimelle vai Tiedostoksi? K/T T\r\n") +
                                      "Anna tiedostolle nimi: " + c.name + "\r\n" + asked +
                                      "Tiedoston '" + c.name + "' avaaminen ei onnistu!\r\n" +
                                      "N\x84pp\x84\x84 jotain ...")
        << c.what;
    EXPECT_EQ(entries_below(dir_.string()), before)
        << c.what << ": nothing made, no temporary file";
  }
  fs::permissions(dir_ / "RO", fs::perms::owner_all);
}

// The check must answer whether a save would work without leaving a trace, so the listing is
// compared after each name.
TEST_F(SystemStorage, AKeptFileIsCheckedBeforeItIsAskedForAndLeftAsItIs) {
  std::ofstream(dir_ / "KEPT.TXT") << "kept";
  fs::create_directories(dir_ / "SUB.TXT");
#if !defined(_WIN32)
  // The link leads to a regular file and is still turned down. It is left out on Windows, where
  // making a link may need special rights.
  fs::create_symlink(dir_ / "KEPT.TXT", dir_ / "LINK.TXT");
#endif
  struct check_case {
    const char* name;
    save_result result;
  };
  // A name with no file yet is fine, but one whose directory is missing fails. The lower-case
  // "kept.txt" passes while the file on the disk is KEPT.TXT.
  const check_case cases[] = {
    {"NEW.TXT", save_result::saved},
    {"kept.txt", save_result::saved},
    {"SUB.TXT", save_result::not_a_regular_file},
#if !defined(_WIN32)
    {"LINK.TXT", save_result::not_a_regular_file},
#endif
    {"NOWHERE/E.TXT", save_result::failed},
  };
  std::vector<std::string> before = entries_below(dir_.string());
  recording_screen screen;
  system_storage files(screen);
  for (const check_case& c : cases) {
    EXPECT_EQ(files.check_save(c.name), c.result) << c.name;
    EXPECT_EQ(entries_below(dir_.string()), before) << c.name << ": nothing made or left";
  }
  std::ifstream kept(dir_ / "KEPT.TXT");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "kept");
}

}  // namespace
