// Output files and devices on this system: what is opened, what is asked about, and that
// nothing is created or waited for that the user did not ask for.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "console/output/output_files.h"
#include "console/output/report_output.h"
#include "console/storage/file_identity.h"
#include "console/storage/files.h"
#include "program_run.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

// gtest makes a new fixture object for each test, so each starts with an empty directory and a
// fresh reports_.
class OutputFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array; the
    // assignment copies it into dir_ before the array goes out of scope.
    char pattern[] = "/tmp/kunnat-files-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  // remove_all deletes a symbolic link itself and does not follow it, so the links made here lead
  // to no deletion elsewhere.
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  std::string dir_;
  report_output reports_;
};

TEST_F(OutputFiles, ADeviceOpensOnlyWhenItIsACharacterDevice) {
  std::ofstream(path("plain")) << "kept";
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  for (const char* name : {"missing", "plain", "fifo"}) {
    FILE* stream = open_device(path(name).c_str());
    EXPECT_EQ(stream, nullptr) << name;
    if (stream != nullptr) {
      fclose(stream);
    }
  }
  EXPECT_FALSE(fs::exists(path("missing"))) << "nothing is created";
  EXPECT_EQ(file_contents(path("plain")), "kept");

  FILE* null_device = open_device("/dev/null");
  ASSERT_NE(null_device, nullptr);
  // fputs may only fill the stream's buffer; fflush passes the bytes on to the device, so an error
  // of the write itself shows up there.
  EXPECT_EQ(fputs("report", null_device) >= 0 && fflush(null_device) == 0, true)
      << "writes block as usual once it is open";
  fclose(null_device);
}

TEST_F(OutputFiles, AFifoWithoutAReaderFailsAtOnceInsteadOfWaiting) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  // Opening a FIFO for writing normally sleeps until a reader opens it. Nobody reads this one, so
  // an open that waits would show as a hanging test, not as a failed check.
  FILE* stream = reports_.open(path("fifo").c_str(), "test");
  EXPECT_EQ(stream, nullptr);
  if (stream != nullptr) {
    fclose(stream);
  }
}

TEST_F(OutputFiles, EveryDirectoryEntryExistsDanglingLinksToo) {
  // The target is never made, so the link dangles. A check that follows links, as fs::exists does,
  // would call link.txt absent.
  ASSERT_EQ(symlink("target.txt", path("link.txt").c_str()), 0);
  EXPECT_TRUE(output_file_exists(path("link.txt").c_str()));
  EXPECT_FALSE(output_file_exists(path("target.txt").c_str()));

  fs::copy_file(fs::path(KUNNAT_EXAMPLES_DIR) / "OHCS.TXT", path("OHCS.TXT"));
  program_run run(dir_);
  ASSERT_TRUE(run.wait_for("Valinta: "));
  // The k and the t are taken as keys before the name: the question that follows names only
  // link.txt.
  run.send("ktlink.txt\r");
  ASSERT_TRUE(run.wait_for("Tiedosto 'link.txt' ennest\xC3\xA4\xC3\xA4n!"));
  run.send("e");
  ASSERT_TRUE(run.wait_for("Valinta: ", 2));
  run.send("x");
  EXPECT_EQ(run.wait_exit(), 0);
  EXPECT_FALSE(fs::exists(path("target.txt"))) << "nothing written through the link";
}

// Fails the N-th write or the sync of a file being written; at the N-th write it may first look
// at the directory, as a signal arriving then would find it.
class failing_steps : public file_steps {
 public:
  int fail_write = 0;  // 1 for the first write; 0 for none
  bool fail_sync = false;
  // Runs only when the numbered write is reached, before its error is returned; left empty, that
  // write simply fails.
  std::function<void()> at_failing_write;
  int writes = 0;
  std::string written_in;  // the directory of the file written

  long write(int fd, const char* bytes, size_t length) override {
    // Only the descriptor is known here, so its /proc link is read to learn where the file is.
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    written_in = fs::read_symlink(link).parent_path().string();
    // Counts first, so the first write is number 1 and a fail_write of 0 matches none.
    if (++writes == fail_write) {
      if (at_failing_write) {
        at_failing_write();
      }
      errno = ENOSPC;
      return -1;
    }
    // Taking at most 1000 bytes makes the caller go on after short writes and splits a report into
    // many: 18,000 bytes need at least 18 calls, so a failure at write 5 comes with at most 4000
    // bytes written.
    return file_steps::write(fd, bytes, length < 1000 ? length : 1000);
  }
  bool sync(int fd) override { return !fail_sync && file_steps::sync(fd); }
};

// Gives the permission bits without the file type, following links. status starts zeroed, so a
// failed stat gives 0 and not a random mode.
mode_t mode_of(const std::string& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

// Each case builds the old state, writes one report through failing_steps and compares contents,
// mode and directory listing with what was there before. The rule is all or nothing: either the
// whole report is in place or everything is as it was.
TEST_F(OutputFiles, AReportReplacesAFileOnlyWhenItIsComplete) {
  enum class old_file { none, plain, link, dangling_link };
  struct replace_case {
    const char* what;
    old_file old;
    int fail_write;
    bool fail_sync;
    bool stop;  // the program ends at the failing write, as on a signal
  };
  const replace_case cases[] = {
      {"new file", old_file::none, 0, false, false},
      {"existing file", old_file::plain, 0, false, false},
      {"through a link", old_file::link, 0, false, false},
      {"through a dangling link", old_file::dangling_link, 0, false, false},
      {"first write fails", old_file::plain, 1, false, false},
      {"a write in the middle fails", old_file::plain, 5, false, false},
      {"the sync fails", old_file::plain, 0, true, false},
      {"a write fails through a link", old_file::link, 3, false, false},
      {"a write fails for a new file", old_file::none, 2, false, false},
      {"ended in the middle", old_file::plain, 4, false, true},
      {"ended in the middle through a link", old_file::link, 4, false, true},
  };
  const std::string report = repeat("0123456789abcdef\r\n", 1000);
  // umask can only be read by setting it, so the old value is put back at once.
  mode_t mask = umask(0);
  umask(mask);
  for (const replace_case& c : cases) {
    fs::remove_all(dir_);
    fs::create_directories(dir_ + "/sub");
    std::string name = path("E.TXT");
    std::string file = name;  // where the contents are
    if (c.old == old_file::link || c.old == old_file::dangling_link) {
      file = path("sub/target.txt");
      // A relative target is looked up from the link's own directory, so this leads to
      // sub/target.txt below dir_ wherever the test runs.
      ASSERT_EQ(symlink("sub/target.txt", name.c_str()), 0);
    }
    if (c.old != old_file::none && c.old != old_file::dangling_link) {
      std::ofstream(file) << "old";
      // Under a common umask of 022 a new file would get 0644, so 0640 shows whether the old mode
      // was carried over.
      chmod(file.c_str(), 0640);
    }
    std::vector<std::string> before = entries_below(dir_);
    failing_steps steps;
    steps.fail_write = c.fail_write;
    steps.fail_sync = c.fail_sync;
    // Stays like this if the hook never runs, and then the later comparison with "old" fails.
    std::string seen_at_stop = "not stopped";
    if (c.stop) {
      // The hook only imitates the end of the program: afterwards the write returns its error and
      // close still runs, so the cleanup has to cope with a temporary file that is already gone.
      steps.at_failing_write = [&] {
        seen_at_stop = file_contents(file);
        remove_unfinished_replacement();  // what the signal handler does before it ends all
      };
    }
    // steps is used after open returns, by the writes and the sync, so it has to live until close.
    FILE* stream = reports_.open(name.c_str(), "test", steps);
    ASSERT_NE(stream, nullptr) << c.what;
    fputs(report.c_str(), stream);
    // The result of fputs is not looked at, since buffered bytes may fail only later; close is
    // where a failure must be reported.
    int closed = reports_.close(stream);
    bool fails = c.fail_write != 0 || c.fail_sync;

    EXPECT_EQ(closed, fails ? EOF : 0) << c.what;
    // rename cannot cross file systems, so the temporary file belongs in the directory of the real
    // target: for a link that is sub, not the directory of the link.
    EXPECT_EQ(steps.written_in, fs::path(file).parent_path().string())
        << c.what << ": the temporary file is beside the file it replaces";
    if (c.stop) {
      EXPECT_EQ(seen_at_stop, "old") << c.what << ": never cut while it is written";
    }
    if (fails) {
      EXPECT_EQ(entries_below(dir_), before) << c.what << ": no temporary file left";
      if (c.old == old_file::none) {
        EXPECT_FALSE(fs::exists(file)) << c.what;
      } else {
        EXPECT_EQ(file_contents(file), "old") << c.what;
        EXPECT_EQ(mode_of(file), 0640u) << c.what;
      }
      continue;
    }
    EXPECT_EQ(file_contents(file), report) << c.what;
    // A dangling link counts as a new file, since there is no old mode to keep. With a umask of
    // 022 it gets 0666 & ~022 = 0644.
    bool existed = c.old == old_file::plain || c.old == old_file::link;
    EXPECT_EQ(mode_of(file), existed ? 0640u : 0666u & ~mask) << c.what;
    if (c.old == old_file::link || c.old == old_file::dangling_link) {
      // A rename onto the typed name would have put a regular file where the link was.
      EXPECT_TRUE(fs::is_symlink(name)) << c.what << ": the link stays";
    }
    std::vector<std::string> after = before;
    if (c.old == old_file::none || c.old == old_file::dangling_link) {
      after.push_back(fs::path(file).lexically_relative(dir_).string());
      std::sort(after.begin(), after.end());
    }
    EXPECT_EQ(entries_below(dir_), after) << c.what;
  }
}

TEST_F(OutputFiles, OnlyRegularFilesAreReplacedTheRestIsWrittenOrRefused) {
  std::ofstream(path("plain")) << "old";
  ASSERT_EQ(symlink("plain", path("link").c_str()), 0);
  mkdir(path("directory").c_str(), 0700);
  struct other_case {
    std::string path;
    link_rule links;
    replace_result result;
  };
  // The same link gives not_regular or replaced depending on its link_rule alone; "missing/new"
  // fails because its directory does not exist.
  const other_case cases[] = {
      {path("plain"), link_rule::refuse, replace_result::replaced},
      {path("link"), link_rule::refuse, replace_result::not_regular},
      {path("link"), link_rule::follow, replace_result::replaced},
      {path("directory"), link_rule::follow, replace_result::not_regular},
      {"/dev/null", link_rule::follow, replace_result::not_regular},
      {path("missing/new"), link_rule::follow, replace_result::failed},
  };
  for (const other_case& c : cases) {
    // Reset for each case, because an earlier one may have left "new" here.
    std::ofstream(path("plain")) << "old";
    EXPECT_EQ(replace_file(c.path.c_str(), "new", 3, c.links), c.result) << c.path;
    EXPECT_EQ(file_contents(path("plain")), c.result == replace_result::replaced ? "new" : "old")
        << c.path;
    EXPECT_TRUE(fs::is_symlink(path("link"))) << c.path;
  }
  EXPECT_EQ(entries_below(dir_), (std::vector<std::string>{"directory", "link", "plain"}));

  // The devices are written directly, as they always were.
  FILE* stream = reports_.open("\\dev\\null", "test");
  ASSERT_NE(stream, nullptr);
  fputs("report", stream);
  EXPECT_EQ(reports_.close(stream), 0);
  // With root's rights a rename onto the device's name could succeed, so the kind of the entry is
  // checked as well as the result.
  EXPECT_TRUE(fs::is_character_file("/dev/null")) << "not replaced by a file";
}

// An answer of M goes to the end of its file: only a regular file there is added to, never one
// a link leads to, a FIFO (which would hang) or a device, and nothing is created.
TEST_F(OutputFiles, OnlyARegularFileIsAppendedToNothingElseNorCreated) {
  // The link dangles only until the first round of the loop writes plain.
  ASSERT_EQ(symlink("plain", path("link").c_str()), 0);
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  mkdir(path("directory").c_str(), 0700);
  struct append_case {
    std::string path;
    save_result result;
  } cases[] = {
      {path("plain"), save_result::saved},
      {path("link"), save_result::not_a_regular_file},
      {path("fifo"), save_result::not_a_regular_file},
      {path("directory"), save_result::not_a_regular_file},
      {"/dev/null", save_result::not_a_regular_file},
      {path("missing"), save_result::failed},
  };
  for (const append_case& c : cases) {
    std::ofstream(path("plain")) << "old";
    EXPECT_EQ(append_to_file(c.path.c_str(), "+new", 4), c.result) << c.path;
    EXPECT_EQ(file_contents(path("plain")), c.result == save_result::saved ? "old+new" : "old")
        << c.path;
  }
  EXPECT_TRUE(fs::is_symlink(path("link")));
  // "missing" is not in the list: the failed append must not have created it.
  EXPECT_EQ(entries_below(dir_), (std::vector<std::string>{"directory", "fifo", "link", "plain"}));
}

TEST_F(OutputFiles, ANameMeansTheEntryThatDiffersOnlyInCase) {
  struct case_case {
    const char* what;
    std::vector<std::string> existing;
    std::string typed;
    std::string replaced;  // empty: the first match in the directory's own order
  };
  // The rows with two spellings need a file system that tells case apart. An exact match wins;
  // without one the first match counts, and a backslash in the typed name stands for a slash.
  const case_case cases[] = {
      {"one other spelling", {"ohcs.txt"}, "OHCS.TXT", "ohcs.txt"},
      {"the exact name first", {"a.txt", "A.TXT"}, "a.txt", "a.txt"},
      {"several other spellings", {"Ab.txt", "aB.txt"}, "AB.TXT", ""},
      {"in a directory", {"sub/REPORT.TXT"}, "sub\\report.txt", "sub/REPORT.TXT"},
      {"none", {"other.txt"}, "NEW.TXT", "NEW.TXT"},
  };
  for (const case_case& c : cases) {
    fs::remove_all(dir_);
    fs::create_directories(dir_ + "/sub");
    for (const std::string& name : c.existing) {
      std::ofstream(path(name.c_str())) << "old";
    }
    std::string replaced = c.replaced;
    // readdir gives no sorted order, so which of Ab.txt and aB.txt comes first is known only at
    // run time. It is read before the report is written, as replacing a file may change the order.
    if (replaced.empty()) {  // the order the data files are found in
      DIR* entries = opendir(dir_.c_str());
      while (const dirent* entry = readdir(entries)) {
        if (strcasecmp(entry->d_name, c.typed.c_str()) == 0) {
          replaced = entry->d_name;
          break;
        }
      }
      closedir(entries);
    }
    std::string typed = dir_ + "/" + c.typed;
    // Asked before the report is written; afterwards NEW.TXT would exist too.
    EXPECT_EQ(output_file_exists(typed.c_str()), c.replaced != "NEW.TXT") << c.what;
    FILE* stream = reports_.open(typed.c_str(), "test");
    ASSERT_NE(stream, nullptr) << c.what;
    fputs("new", stream);
    ASSERT_EQ(reports_.close(stream), 0) << c.what;
    EXPECT_EQ(file_contents(path(replaced.c_str())), "new") << c.what;
    std::vector<std::string> expected = c.existing;
    if (c.replaced == "NEW.TXT") {
      expected.push_back("NEW.TXT");
    }
    // sub is made for every case, so it belongs in each listing; with a file in it the sorted list
    // is "sub", "sub/REPORT.TXT".
    expected.push_back("sub");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries_below(dir_), expected) << c.what << ": no second file";
    for (const std::string& name : c.existing) {
      if (name != replaced) {
        EXPECT_EQ(file_contents(path(name.c_str())), "old") << c.what << " " << name;
      }
    }
  }
}

// The stamp of a file as it was read, against the same name now.
TEST_F(OutputFiles, AStampTellsEveryChangeOfTheFileOfAName) {
  struct change_case {
    const char* what;
    std::function<void(const std::string&)> change;  // null: nothing changes
    bool same;
  };
  const change_case cases[] = {
      {"nothing changed", nullptr, true},
      {"written in place, another size",
       [](const std::string& file) { std::ofstream(file, std::ios::binary) << "Nimi: Pekka\r\n"; },
       false},
      {"written in place, the same size, a later time",
       [](const std::string& file) {
         // "Nimi: Mikko" has 11 bytes like "Nimi: Matti", so the size cannot tell them apart.
         std::ofstream(file, std::ios::binary) << "Nimi: Mikko";
         // The time is set by hand, because two writes in quick succession can get the same one
         // from a coarse clock. UTIME_OMIT leaves the access time alone.
         const timespec later[2] = {{0, UTIME_OMIT}, {4000000000LL, 0}};
         ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
       },
       false},
      {"replaced by a new file of the same bytes and time, as an editor saves",
       [](const std::string& file) {
         struct stat before;
         ASSERT_EQ(stat(file.c_str(), &before), 0);
         std::ofstream(file + ".new", std::ios::binary) << "Nimi: Matti";
         // With size and modification time equal, the stamp has to differ by something else, such
         // as the inode.
         const timespec same[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(utimensat(AT_FDCWD, (file + ".new").c_str(), same, 0), 0);
         ASSERT_EQ(rename((file + ".new").c_str(), file.c_str()), 0);
       },
       false},
      {"removed", [](const std::string& file) { ASSERT_EQ(unlink(file.c_str()), 0); }, false},
      {"a link to it in its place",
       [](const std::string& file) {
         // The link leads to the very file that was read, so a stamp that simply followed it would
         // find the same size, time and inode.
         ASSERT_EQ(rename(file.c_str(), (file + ".old").c_str()), 0);
         ASSERT_EQ(symlink((file + ".old").c_str(), file.c_str()), 0);
       },
       false},
  };
  for (const change_case& c : cases) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::string file = path("OMAT.TXT");
    std::ofstream(file, std::ios::binary) << "Nimi: Matti";
    FILE* stream = fopen(file.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    file_stamp read{};
    ASSERT_TRUE(stamp_open_file(stream, read)) << c.what;
    fclose(stream);
    EXPECT_TRUE(read.exists);
    EXPECT_EQ(read.size, 11);
    // One stamp comes from the open stream, the other from the name. They must agree while nothing
    // has changed, or a later difference would prove nothing.
    EXPECT_EQ(stamp_of_path(file.c_str()), read) << c.what << ": the name before the change";
    // Calling an empty std::function throws, so the unchanged case is skipped here.
    if (c.change) {
      c.change(file);
    }
    EXPECT_EQ(stamp_of_path(file.c_str()) == read, c.same) << c.what;
  }
  EXPECT_FALSE(stamp_of_path(path("missing").c_str()).exists);
  EXPECT_EQ(stamp_of_path(path("missing").c_str()), file_stamp{}) << "as when none was read";
}

// Truncates and rewrites in place, so a file that existed keeps its inode.
void write_bytes(const std::string& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// O with the sample data and a one-contact log; between the first value asked and the
// rest, another program changes OMAT.TXT.
std::string own_station_with_second_writer(const sample_directory& dir, const std::string& typed,
                                           const std::function<void()>& second_writer) {
  // In ADIF the number after the colon is the length of the value: 6 for OH2ABC, 3 for 206.
  write_bytes(dir.path() + "/loki.adi", "<CALL:6>OH2ABC<STATE:3>206<EOR>");
  program_run run(dir.path(), program_run::input::terminal, "C.UTF-8", {}, {"loki.adi"});
  // EXPECT is used throughout, as gtest's ASSERT macros return no value and would not compile in a
  // function that returns a string.
  EXPECT_TRUE(run.wait_for("Valinta: "));
  run.send("ok");
  EXPECT_TRUE(run.wait_for("Tunnus ["));
  second_writer();
  // Bytes go one at a time, so a letter such as \xC3\xA4 arrives as two halves 20 ms apart.
  for (char key : typed) {
    run.send(std::string(1, key));
    usleep(20 * 1000);
  }
  EXPECT_TRUE(run.wait_for("N\xC3\xA4pp\xC3\xA4\xC3\xA4 jotain ...")) << run.output;
  run.send(" ");
  EXPECT_TRUE(run.wait_for("Valinta: ", 2));
  run.send("x");
  EXPECT_EQ(run.wait_exit(), 0);
  return run.output;
}

TEST(OwnStationFile, ASecondWriterWhileOIsOpenKeepsItsLinesAndTheUsersChangeIsIn) {
  struct writer_case {
    const char* what;
    bool replaces;  // as an editor that writes a new file and renames it; else in place
  };
  // Both ways matter: a rename gives the name a new inode, and writing in place keeps the old one.
  for (const writer_case& c : {writer_case{"replaced", true}, writer_case{"in place", false}}) {
    sample_directory dir;
    std::string file = dir.path() + "/OMAT.TXT";
    write_bytes(file, "Tunnus: OH2XYZ\r\nKunta: 206\r\n");
    // The first CR leaves Tunnus as it is and Matti answers Nimi; the CRs after it end that answer
    // and pass over the rest.
    std::string output = own_station_with_second_writer(dir, "\rMatti\r\r\r\r\r", [&] {
      const std::string edited = "Tunnus: OH2XYZ\r\n# toinen ohjelma\r\nKunta: 206\r\n";
      if (c.replaces) {
        write_bytes(file + ".tmp", edited);
        ASSERT_EQ(rename((file + ".tmp").c_str(), file.c_str()), 0);
      } else {
        write_bytes(file, edited);
      }
    });
    EXPECT_NE(output.find("OMAT.TXT oli muuttunut"), std::string::npos) << c.what << output;
    // The result merges both changes: Nimi from the user and the # line from the other program,
    // with the untouched lines kept once.
    EXPECT_EQ(file_contents(file),
              "Tunnus: OH2XYZ\r\nNimi: Matti\r\n# toinen ohjelma\r\nKunta: 206\r\n")
        << c.what;
  }
}

TEST(OwnStationFile, AnAsciiFileOnAUtf8TerminalGetsItsLettersInUtf8) {
  sample_directory dir;
  std::string file = dir.path() + "/OMAT.TXT";
  write_bytes(file, "Tunnus: OH2XYZ\nKunta: 206\n");
  // The file has only ASCII bytes and so does not show its own encoding; the terminal runs in
  // C.UTF-8, and the letter is saved that way. The bare LF line ends stay, and the second writer
  // does nothing.
  own_station_with_second_writer(dir, "\rM\xC3\xA4ki\r\r\r\r\r", [] {});
  EXPECT_EQ(file_contents(file), "Tunnus: OH2XYZ\nNimi: M\xC3\xA4ki\nKunta: 206\n");
}

}  // namespace
