// Output files and devices on this system: what is opened, what is asked about, and that
// nothing is created or waited for that the user did not ask for.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "console/files.h"
#include "program_run.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

class OutputFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kunnat-files-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  std::string dir_;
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
  EXPECT_EQ(fputs("report", null_device) >= 0 && fflush(null_device) == 0, true)
      << "writes block as usual once it is open";
  fclose(null_device);
}

TEST_F(OutputFiles, AFifoWithoutAReaderFailsAtOnceInsteadOfWaiting) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  FILE* stream = open_output_name(path("fifo").c_str(), "test");
  EXPECT_EQ(stream, nullptr);
  if (stream != nullptr) {
    fclose(stream);
  }
}

TEST_F(OutputFiles, EveryDirectoryEntryExistsDanglingLinksToo) {
  ASSERT_EQ(symlink("target.txt", path("link.txt").c_str()), 0);
  EXPECT_TRUE(output_file_exists(path("link.txt").c_str()));
  EXPECT_FALSE(output_file_exists(path("target.txt").c_str()));

  fs::copy_file(fs::path(KUNNAT_EXAMPLES_DIR) / "OHCS.TXT", path("OHCS.TXT"));
  program_run run(dir_);
  ASSERT_TRUE(run.wait_for("Valinta: "));
  run.send("ktlink.txt\r");
  ASSERT_TRUE(run.wait_for("Tiedosto 'link.txt' ennest\xC3\xA4\xC3\xA4n!"));
  run.send("e");
  ASSERT_TRUE(run.wait_for("Valinta: ", 2));
  run.send("x");
  EXPECT_EQ(run.wait_exit(), 0);
  EXPECT_FALSE(fs::exists(path("target.txt"))) << "nothing written through the link";
}

}  // namespace
