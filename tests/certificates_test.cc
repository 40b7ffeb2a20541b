/*
 * Checks how the text of certificate rules becomes a certificate_set, first through single
 * keywords and dates, then through whole loads. The fixture's load() hands the bytes and a small
 * register to certificates_of and keeps the set for the test to inspect. The register matters
 * because its district counts replace the word Kaikki and cap the minimums of a K certificate,
 * while an R certificate's numbers stay as written.
 */
#include "data/certificates.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/register.h"
#include "support.h"

namespace {

// Districts 1 (2 current), 3 (3 current) and 9 (1 current); 6 in all.
const char REGISTER[] = "101A\r\n102B\r\n301C\r\n302D\r\n303E\r\n901F\r\n";

class Certificates : public ::testing::Test {
 protected:
  // Reads bytes into a fresh set, as the program's one load does.
  int load(const std::string& bytes) {
    int result;
    // The assignment replaces the whole set, so a second load in one test starts with nothing left
    // from the first.
    certs = certificates_of(bytes, reg, &result);
    return result;
  }
  municipality_register reg = register_of(REGISTER);
  certificate_set certs{};
};

TEST_F(Certificates, KeywordsMatchWithoutAsciiCaseAndLoseTheirSeparator) {
  struct keyword_case {
    const char* text;
    int index;
    const char* rest;
  };
  // The index is the keyword's place in cert_keywords, -1 for no match. One colon is taken as the
  // separator, so "Luokka:: x" leaves ": x".
  const keyword_case cases[] = {
      {"Todiste OHCA", 0, "OHCA"},
      {"  todiste:  X  ", 0, "X"},
      {"TAAJUUSALUE : \xF2 50 MHz", 4, "\xF2 50 MHz"},
      {"Yhteydet alkaen 1.1.80", 1, "1.1.80"},
      {"Yht. 10", 17, "10"},
      {"yht. 10", 17, "10"},
      {"Yht 10", -1, "Yht 10"},
      {"Yhteensä 10", -1, "Yhteens\xe4 10"},
      {"L\x84hetelaji CW", 3, "CW"},
      {"L\x8Ehetelaji CW", -1, "L\x8Ehetelaji CW"},  // another byte for the letter
      {"OH9 Kaikki", 16, "Kaikki"},
      {"Luokka:: x", 6, ": x"},
      {"Muuta", -1, "Muuta"},
  };
  for (const keyword_case& c : cases) {
    // match_keyword cuts the keyword out of its argument in place, so it needs a writable copy.
    char text[81];
    snprintf(text, sizeof text, "%s", c.text);
    EXPECT_EQ(match_keyword(cert_keywords, text), c.index) << c.text;
    if (c.index >= 0) {
      EXPECT_STREQ(text, c.rest) << c.text;
    }
  }
}

TEST_F(Certificates, DatesAreDayMonthYearFrom1974) {
  struct date_case {
    const char* text;
    date expected;
  };
  // A zero date means refused. Two-digit years count from 1900, so 74 gives 1974 and 73 falls
  // below the limit. The day is checked against 31 whatever the month, which lets 31.2.1990
  // through.
  const date_case cases[] = {
      {"1.1.74", {1, 1, 1974}},         {"31.12.73", {0, 0, 0}}, {"32.1.80", {0, 0, 0}},
      {"1.13.80", {0, 0, 0}},           {"1.1", {0, 0, 0}},      {"alkaen 5.6.80", {5, 6, 1980}},
      {"31.2.1990", {31, 2, 1990}},     {"", {0, 0, 0}},         {"1.1.99999", {0, 0, 0}},
      {"15. 3. 2001  ", {15, 3, 2001}}, {"0.1.80", {0, 0, 0}},   {"1.1.1973", {0, 0, 0}},
  };
  for (const date_case& c : cases) {
    char text[81];
    snprintf(text, sizeof text, "%s", c.text);
    date d = parse_date(text);
    EXPECT_EQ(d.day, c.expected.day) << c.text;
    EXPECT_EQ(d.month, c.expected.month) << c.text;
    EXPECT_EQ(d.year, c.expected.year) << c.text;
  }
}

TEST_F(Certificates, ReadsEveryFieldOfACertificate) {
  ASSERT_EQ(load("Todiste: OHCA-III  \r\n"
                 "Yhteydet alkaen: 1.1.1980\r\n"
                 "Ty\x94skentelyluokka: Perus\r\n"
                 "L\x84hetelaji: cw\r\n"
                 "Taajuusalue: \xF2 144 MHz\r\n"
                 "V\x84himm\x84ism\x84\x84r\x84t:\r\n"
                 "Luokka: III II I\r\n"
                 "OH1: 1 2 3\r\n"
                 "OH3 Kaikki Kaikki 1\r\n"
                 "Yht.: 999 4 Kaikki\r\n"),
            0);
  ASSERT_EQ(certs.certificate_count, 1);
  const certificate& c = certs.certificates[0];
  EXPECT_STREQ(c.name, "OHCA-III");
  EXPECT_EQ(c.kind, 'K');
  EXPECT_EQ(c.since_day, 1);
  EXPECT_EQ(c.since_month, 1);
  EXPECT_EQ(c.since_year, 1980);
  EXPECT_EQ(c.op_class, 'P');
  EXPECT_EQ(c.mode, 'c');
  EXPECT_EQ(c.band, 'V');
  EXPECT_EQ(c.class_count, 3);
  const int16_t oh1[] = {1, 2, 2};  // capped at the district's 2
  const int16_t oh3[] = {3, 3, 1};
  // The register has 6 municipalities: 999 is capped to 6, 4 stays, and Kaikki becomes 6.
  const int16_t total[] = {6, 4, 6};
  for (int j = 0; j < 3; j++) {
    EXPECT_EQ(c.minimums[1][j], oh1[j]);
    EXPECT_EQ(c.minimums[3][j], oh3[j]);
    EXPECT_EQ(c.minimums[10][j], total[j]);
    EXPECT_EQ(c.minimums[0][j], 0);
  }
}

TEST_F(Certificates, MinimumsTakeThreeNumbersWhateverTheClasses) {
  load(
      "Todiste Revontuli\r\n"
      "OH1 10 20 30\r\n"
      "OH2 10\r\n"
      "OH3 Kaikki\r\n"
      "OH4 x 5\r\n"
      "Yht. 999\r\n");
  const certificate& c = certs.certificates[0];
  EXPECT_EQ(c.kind, 'R');
  EXPECT_EQ(c.class_count, 1);
  // A missing number leaves 0, and Kaikki fills its own column with district 3's count. In "x 5"
  // the unreadable x also stops the 5 from being stored.
  const int16_t expected[][3] = {{10, 20, 30}, {10, 0, 0}, {3, 0, 0}, {0, 0, 0}};
  for (int row = 1; row <= 4; row++) {
    for (int j = 0; j < 3; j++) {
      EXPECT_EQ(c.minimums[row][j], expected[row - 1][j]) << "OH" << row << " column " << j;
    }
  }
  EXPECT_EQ(c.minimums[10][0], 999) << "aurora minimums are not capped";

  load("Todiste R\r\nOH1 99999999\r\n");
  EXPECT_EQ(certs.certificates[0].minimums[1][0], 32767) << "saturates instead of wrapping";
}

TEST_F(Certificates, BandsAndDefaults) {
  struct band_case {
    const char* value;
    char band;
  };
  // Without the \xF2 sign the band stays '*', whatever the number. The "432" stands in a string of
  // its own because the hex escape would otherwise swallow its digits.
  const band_case cases[] = {
      {"\xF2 50 MHz", 'V'},
      {"\xF2 432 MHz", 'U'},
      {"\xF2"
       "432",
       'U'},
      {"144 MHz", '*'},
      {"\xF2 MHz", 'V'},
      {"", '*'},
  };
  for (const band_case& c : cases) {
    load(std::string("Todiste X\r\nTaajuusalue ") + c.value + "\r\n");
    EXPECT_EQ(certs.certificates[0].band, c.band) << c.value;
  }
  // A keyword with an empty value stores 0, which differs from the '*' of a record that no line
  // has touched.
  load("Todiste X\r\nTy\x94skentelyluokka\r\nL\x84hetelaji:\r\n");
  EXPECT_EQ(certs.certificates[0].op_class, 0);
  EXPECT_EQ(certs.certificates[0].mode, 0);
  EXPECT_EQ(certs.certificates[1].op_class, '*') << "cleared records";
  EXPECT_EQ(certs.certificates[1].class_count, 1);
}

TEST_F(Certificates, NamesAreCutAndTheKindTestsTheCutName) {
  // A name keeps 17 characters. Sixteen digits leave room for just the O of OHCA, so the kind is
  // R; thirteen digits and OHCA fit exactly, so it is K.
  load("Todiste 1234567890123456OHCA\r\nTodiste 1234567890123OHCA\r\n");
  EXPECT_STREQ(certs.certificates[0].name, "1234567890123456O");
  EXPECT_EQ(certs.certificates[0].kind, 'R');
  EXPECT_EQ(certs.certificates[1].kind, 'K');
}

TEST_F(Certificates, LinesBeforeTheFirstCertificateGoToTheFirstUncapped) {
  // The first OH1 line comes before the name that makes the certificate a K, so its 50 escapes the
  // cap of 2. The OH3 line comes after it and is cut to 3.
  EXPECT_EQ(load("OH1 50\r\nTodiste OHCA\r\nOH3 50\r\n"), 0);
  EXPECT_EQ(certs.certificates[0].minimums[1][0], 50);
  EXPECT_EQ(certs.certificates[0].minimums[3][0], 3);

  EXPECT_EQ(load("OH1 50\r\nLuokka x\r\n"), 1);
  EXPECT_EQ(certs.certificate_count, 0);
}

TEST_F(Certificates, KeepsTheFirstSixAndIgnoresEverythingAfterTheSeventh) {
  std::string file;
  for (int i = 1; i <= 8; i++) {
    // T7 sets truncated, and its OH1 line must not land in T6, whose minimum stays 6.
    file += "Todiste T" + std::to_string(i) + "\r\nOH1 " + std::to_string(i) + "\r\n";
  }
  load(file);
  EXPECT_EQ(certs.certificate_count, 6);
  EXPECT_TRUE(certs.truncated);
  EXPECT_STREQ(certs.certificates[5].name, "T6");
  EXPECT_EQ(certs.certificates[5].minimums[1][0], 6);

  load("Todiste A\r\n");
  EXPECT_FALSE(certs.truncated);
  EXPECT_EQ(certs.certificate_count, 1);
}

}  // namespace
