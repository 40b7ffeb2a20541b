// The bundled sample files are what the program expects to find.
#include <gtest/gtest.h>

#include "support.h"

namespace {

void expect_cp437_with_cr_lf(const std::string& bytes, const char* what) {
  ASSERT_FALSE(bytes.empty()) << what;
  for (size_t i = 0; i < bytes.size(); i++) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\n') {
      ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << what << ": bare LF at " << i;
    } else if (c == '\r') {
      ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << what << ": bare CR at " << i;
    } else {
      ASSERT_GE(c, 0x20) << what << ": control byte at " << i;
    }
  }
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << what;
  // UTF-8 would show its lead bytes; code page 437 Finnish letters are single bytes.
  EXPECT_EQ(bytes.find("\xC3"), std::string::npos) << what;
}

TEST(SampleData, IsCodePage437WithCrLfAndLoadsWithoutOverflow) {
  std::string ohcs = file_contents(KUNNAT_EXAMPLES_DIR "/OHCS.TXT");
  std::string ohcas = file_contents(KUNNAT_EXAMPLES_DIR "/OHCAS.TXT");
  expect_cp437_with_cr_lf(ohcs, "OHCS.TXT");
  expect_cp437_with_cr_lf(ohcas, "OHCAS.TXT");
  EXPECT_NE(ohcs.find("Hyvink\x84\x84"), std::string::npos);

  municipality_register reg = register_of(ohcs);
  EXPECT_FALSE(reg.truncated);
  EXPECT_EQ(reg.current_count, 308);
  EXPECT_LE(reg.current_count + reg.former_count, MAX_MUNICIPALITIES);
  int unknown = 0;
  for (int slot = reg.first_former_slot(); slot < MAX_MUNICIPALITIES; slot++) {
    EXPECT_NE(reg.municipalities[slot].successor, 0) << reg.municipalities[slot].name;
    unknown += reg.municipalities[slot].successor == -1;
  }
  EXPECT_GE(unknown, 1);
  for (int slot = 1; slot < reg.current_count; slot++) {
    EXPECT_LT(reg.municipalities[slot - 1].number, reg.municipalities[slot].number);
  }

  int result;
  certificate_set certs = certificates_of(ohcas, reg, &result);
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(certs.truncated);
  EXPECT_EQ(certs.certificate_count, 6);
}

}  // namespace

namespace {

// The three reports of the sample data, chosen in the order K, E, T in one run, as read
// through against what the reports must show.
TEST(SampleData, ReportsMatchTheReviewedCopies) {
  three_reports reports = reports_of(file_contents(KUNNAT_EXAMPLES_DIR "/OHCS.TXT"),
                                     file_contents(KUNNAT_EXAMPLES_DIR "/OHCAS.TXT"));
  EXPECT_EQ(reports.list, file_contents(KUNNAT_TESTS_DIR "/golden/KUNNAT.TXT"));
  EXPECT_EQ(reports.former, file_contents(KUNNAT_TESTS_DIR "/golden/ENTISET.TXT"));
  EXPECT_EQ(reports.requirements, file_contents(KUNNAT_TESTS_DIR "/golden/TODISTE.TXT"));
}

}  // namespace
