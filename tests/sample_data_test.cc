// The bundled sample files are what the program expects to find.
#include <gtest/gtest.h>

#include <cstring>

#include "data/certificates.h"
#include "data/register.h"
#include "report/former_list.h"
#include "report/municipality_list.h"
#include "report/paged_output.h"
#include "report/requirements.h"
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

  load_register(ohcs);
  EXPECT_FALSE(municipalities_truncated);
  EXPECT_EQ(current_count, 308);
  EXPECT_LE(current_count + former_count, MAX_MUNICIPALITIES);
  int unknown = 0;
  for (int slot = first_former_slot(); slot < MAX_MUNICIPALITIES; slot++) {
    EXPECT_NE(municipalities[slot].successor, 0) << municipalities[slot].name;
    unknown += municipalities[slot].successor == -1;
  }
  EXPECT_GE(unknown, 1);
  for (int slot = 1; slot < current_count; slot++) {
    EXPECT_LT(municipalities[slot - 1].number, municipalities[slot].number);
  }

  EXPECT_EQ(load_certificate_text(ohcas), 0);
  EXPECT_FALSE(certificates_truncated);
  EXPECT_EQ(certificate_count, 6);
}

}  // namespace

namespace {

// The three reports of the sample data, chosen in the order K, E, T in one run, as read
// through against what the reports must show.
TEST(SampleData, ReportsMatchTheReviewedCopies) {
  load_register(file_contents(KUNNAT_EXAMPLES_DIR "/OHCS.TXT"));
  load_certificate_text(file_contents(KUNNAT_EXAMPLES_DIR "/OHCAS.TXT"));
  report_page = 0;
  report_line = 0;
  EXPECT_EQ(written_by(print_municipality_list),
            file_contents(KUNNAT_TESTS_DIR "/golden/KUNNAT.TXT"));
  EXPECT_EQ(written_by(print_former_list), file_contents(KUNNAT_TESTS_DIR "/golden/ENTISET.TXT"));
  EXPECT_EQ(written_by(print_requirements), file_contents(KUNNAT_TESTS_DIR "/golden/TODISTE.TXT"));
}

}  // namespace
