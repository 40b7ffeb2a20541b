// The bundled sample files are what the program expects to find.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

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
  EXPECT_EQ(reg.former_count, 189);
  for (int slot = 1; slot < reg.current_count; slot++) {
    EXPECT_LT(reg.municipalities[slot - 1].number, reg.municipalities[slot].number);
  }
  // Every former municipality counts as a current one.
  for (int slot = reg.first_former_slot(); slot < MAX_MUNICIPALITIES; slot++) {
    const municipality& former = reg.municipalities[slot];
    bool found = false;
    for (int current = 0; current < reg.current_count; current++) {
      found = found || reg.municipalities[current].number == former.successor;
    }
    EXPECT_TRUE(found) << former.number << " " << former.name << " -> " << former.successor;
  }

  int result;
  certificate_set certs = certificates_of(ohcas, reg, &result);
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(certs.truncated);
  EXPECT_EQ(certs.certificate_count, 6);
}

// The numbers that logging programs write for a contact in Finland or on Åland, and that LoTW
// gives a station's location: where the ADIF list has none, or has a municipality merged away
// (124 Kemiö, 193 Vammala), the number is LoTW's.
TEST(SampleData, MunicipalitiesHaveTheNumbersOfTheLogs) {
  municipality_register reg = register_of(file_contents(KUNNAT_EXAMPLES_DIR "/OHCS.TXT"));
  auto name_of = [&](int number) {
    for (int slot = 0; slot < reg.current_count; slot++) {
      if (reg.municipalities[slot].number == number) {
        return std::string(reg.municipalities[slot].name);
      }
    }
    return std::string("(none)");
  };
  auto counted_as = [&](int number) {
    for (int slot = reg.first_former_slot(); slot < MAX_MUNICIPALITIES; slot++) {
      if (reg.municipalities[slot].number == number) {
        return name_of(reg.municipalities[slot].successor);
      }
    }
    return std::string("(no former entry)");
  };
  const struct {
    int number;
    const char* name;
  } logged[] = {
      {1, "Br\x84nd\x94"},
      {16, "V\x86rd\x94"},
      {100, "Somero"},
      {124, "Kemi\x94nsaari"},
      {189, "Turku"},
      {193, "Sastamala"},
      {206, "Helsinki"},
      {244, "Raasepori"},
      {341, "Tampere"},
      {359, "Akaa"},
      {360, "M\x84ntt\x84-Vilppula"},
      {824, "Oulu"},
      {854, "Siikalatva"},
      {914, "Rovaniemi"},
  };
  for (const auto& municipality : logged) {
    EXPECT_EQ(name_of(municipality.number), municipality.name);
  }
  const struct {
    int number;
    const char* counts_as;
  } former[] = {
      {101, "Pori"},              // LoTW's Ahlainen, free in the ADIF list
      {113, "H\x84meenkyr\x94"},  // LoTW's second number of 353 Hämeenkyrö
      {127, "Sastamala"},         // Kiikka into Äetsä in 1981, Äetsä into Sastamala in 2009
      {183, "Sastamala"},         // Suodenniemi, through Vammala, whose number is Sastamala's
      {339, "Somero"},            // LoTW's second number of 100 Somero
      {524, "Kouvola"},           // Sippola, Anjalankoski from 1975
      {527, "Parikkala"},         // the ADIF list's Uukuniemi, not LoTW's Uudenkaarlepyyn mlk
      {695, "Uusikaarlepyy"},     // LoTW's Uudenkaarlepyyn mlk
      {809, "Kajaani"},           // LoTW's Kajaanin mlk
  };
  for (const auto& municipality : former) {
    EXPECT_EQ(counted_as(municipality.number), municipality.counts_as) << municipality.number;
  }
}

// The numbers of the register are those of the two vendored lists, all of them: the ADIF
// standard's but the one it marks deleted, and LoTW's but its skerry Märket (051).
TEST(SampleData, NumbersAreTheAdifListsAndLotwsAndNoneOfItsOwn) {
  std::set<int> listed;
  std::string line;
  std::istringstream adif(
      file_contents(KUNNAT_EXAMPLES_DIR "/../tools/data/adif_finland_subdivisions.csv"));
  ASSERT_TRUE(std::getline(adif, line));  // dxcc,code,name,contained_within,deleted
  while (std::getline(adif, line)) {
    if (line.substr(line.rfind(',') + 1) != "true") {
      listed.insert(std::stoi(line.substr(line.find(',') + 1)));
    }
  }
  std::istringstream lotw(
      file_contents(KUNNAT_EXAMPLES_DIR "/../tools/data/trustedqsl_fi_kunta.csv"));
  ASSERT_TRUE(std::getline(lotw, line));  // number,name,dxcc
  while (std::getline(lotw, line)) {
    if (std::stoi(line) != 51) {
      listed.insert(std::stoi(line));
    }
  }
  ASSERT_EQ(listed.size(), 497u);

  municipality_register reg = register_of(file_contents(KUNNAT_EXAMPLES_DIR "/OHCS.TXT"));
  std::set<int> held;
  for (int slot = 0; slot < reg.current_count; slot++) {
    held.insert(reg.municipalities[slot].number);
  }
  for (int slot = reg.first_former_slot(); slot < MAX_MUNICIPALITIES; slot++) {
    held.insert(reg.municipalities[slot].number);
  }
  EXPECT_EQ(held, listed);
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
