#include "data/register_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/former_names.h"
#include "data/swedish_names.h"
#include "log/log_book.h"
#include "log/progress.h"
#include "support.h"

namespace {

const time_t NOW = 1735732800;  // 1.1.2025 12:00 UTC

// Kemiönsaari and Sastamala, which have the numbers of Kemiö and Vammala; names that are one
// without their marks, of one municipality and of two; a former name that the register holds
// itself, leading elsewhere than the former municipalities' table says.
const char REGISTER[] =
    "001Br\x84nd\x94\r\n"
    "124Kemi\x94nsaari\r\n"
    "150>206Tyrv\x84\x84\r\n"
    "193Sastamala\r\n"
    "206Helsinki\r\n"
    "360M\x84ntt\x84-Vilppula\r\n"
    "501S\x84rk\x84\r\n"
    "502Sark\x84\r\n"
    "614Jyv\x84skyl\x84\r\n";

class QthRule : public ::testing::Test {
 protected:
  void SetUp() override { registry = register_of(REGISTER); }
  // The current municipality that a contact with this QTH counts as, or "-".
  std::string placed(const std::string& qth) {
    std::string log = "<CALL:6>OH1ABC<QTH:" + std::to_string(qth.size()) + ">" + qth + "<EOR>";
    log_book book;
    clear_log_book(book, NOW);
    FILE* in = stream_of(log);
    read_log(book, registry, in, "LOKI.ADI");
    fclose(in);
    return book.contacts.size() == 1 ? registry.municipalities[book.contacts[0].slot].name : "-";
  }

  municipality_register registry{};
};

TEST_F(QthRule, PlacesANameWithoutItsMarksAndAFormerMunicipalityWithoutAnEntry) {
  struct qth_case {
    const char* qth;  // ISO 8859-1 where beyond ASCII, as the log reader takes it
    const char* place;
  } cases[] = {
      {"Br\xE4nd\xF6", "Br\x84nd\x94"},
      // Without the marks, where every name that is so without them names one municipality.
      {"Brando", "Br\x84nd\x94"},
      {"BRANDO", "Br\x84nd\x94"},
      {"Mantta Vilppula", "M\x84ntt\x84-Vilppula"},
      {"S\xE4rk\xE4", "S\x84rk\x84"},
      {"Sark\xE4", "Sark\x84"},
      {"Sarka", "-"},  // S\x84rk\x84 or Sark\x84
      // Lost marks and beginnings are guesses, which a QTH is not counted by.
      {"Brnd", "-"},
      {"Jyvskyl", "-"},
      {"Jyv\xE4s", "-"},
      // The former municipalities that the register has no entry for, by the one they went
      // into, with or without marks; the register's own entry of a former name goes first.
      {"Vammala", "Sastamala"},
      {"Kemi\xF6", "Kemi\x94nsaari"},
      {"kemio", "Kemi\x94nsaari"},
      {"Tyrv\xE4\xE4", "Helsinki"},
      {"Tyrvaa", "Helsinki"},
      // The table's municipality is not in this register.
      {"Aitolahti", "-"},
  };
  for (const qth_case& c : cases) {
    EXPECT_EQ(placed(c.qth), c.place) << c.qth;
  }
}

// Kemiö and Vammala count in the certificate's tables as Kemiönsaari and Sastamala.
TEST_F(QthRule, FormerNamesCountTowardTheCertificate) {
  log_book book;
  clear_log_book(book, NOW);
  FILE* in = stream_of(
      "<CALL:5>OH1AA<QSO_DATE:8>20240101<BAND:3>20M<QTH:5>Kemi\xF6<QSL_RCVD:1>Y<EOR>"
      "<CALL:5>OH1AB<QSO_DATE:8>20240101<BAND:3>20M<QTH:7>Vammala<EOR>"
      "<CALL:5>OH1AC<QSO_DATE:8>20240101<BAND:3>20M<QTH:7>Nowhere<EOR>");
  read_log(book, registry, in, "LOKI.ADI");
  fclose(in);
  finish_log_book(book);
  EXPECT_EQ(book.identified, 2);
  certificate_set set = certificates_of("Todiste OHCA\r\n", registry);
  progress_tables tables{};
  count_certificate(book, registry, set.certificates[0], tables);
  certificate_progress progress = shown_progress(tables);
  EXPECT_EQ(progress.worked[1], 2);
  EXPECT_EQ(progress.confirmed[1], 1);
  EXPECT_NE(progress.status[current_slot_of_number(registry, 124)], 0);
  EXPECT_NE(progress.status[current_slot_of_number(registry, 193)], 0);
}

// The QTH lookup and current_slot_of_name are one rule: every name that the rule knows, in
// the sample register, as it is, without marks, with them lost and in upper case.
TEST(QthRuleOfTheSampleRegister, TheLookupAndTheRegisterAgreeOnEveryForm) {
  municipality_register registry =
      register_of(file_contents(std::string(KUNNAT_EXAMPLES_DIR) + "/OHCS.TXT"));
  std::vector<std::string> names = names_of_register(registry);
  for (int i = 0; i < FORMER_NAME_COUNT; i++) {
    names.emplace_back(FORMER_NAMES[i].former);
  }
  std::vector<std::string> forms;
  for (const std::string& name : names) {
    std::string bare;
    std::string lost;
    for (char c : name) {
      bare += bare_name_letter(c);
      if (static_cast<unsigned char>(c) < 0x80) {
        lost += c;
      }
    }
    forms.insert(forms.end(), {name, bare, lost});
  }
  register_lookup lookup{};
  look_up_register(registry, lookup);
  std::string mismatches;
  int placed_bare = 0;
  for (const std::string& form : forms) {
    int expected = current_slot_of_name(registry, form.c_str());
    int got = slot_of_name(lookup, form.c_str());
    if (got != expected) {
      mismatches += form + ": " + std::to_string(got) + " for " + std::to_string(expected) + "\n";
    }
    placed_bare += expected >= 0 ? 1 : 0;
  }
  EXPECT_EQ(mismatches, "");
  EXPECT_GT(placed_bare, static_cast<int>(2 * names.size()));
}

// Each former name of the table counts, in the sample register, as the municipality it went
// into, and is no name that the register or the other language's names hold.
TEST(QthRuleOfTheSampleRegister, EachFormerNameCountsAsTheMunicipalityItWentInto) {
  municipality_register registry =
      register_of(file_contents(std::string(KUNNAT_EXAMPLES_DIR) + "/OHCS.TXT"));
  std::string faults;
  for (int i = 0; i < FORMER_NAME_COUNT; i++) {
    const former_municipality_name& row = FORMER_NAMES[i];
    int slot = current_slot_of_name(registry, row.former);
    if (slot < 0 || !same_name(registry.municipalities[slot].name, row.current)) {
      faults += std::string(row.former) + "\n";
    }
    for (int held = 0; held < MAX_MUNICIPALITIES; held++) {
      if ((held < registry.current_count || held >= registry.first_former_slot()) &&
          same_name(registry.municipalities[held].name, row.former)) {
        faults += std::string(row.former) + " is in the register\n";
      }
    }
  }
  EXPECT_EQ(faults, "");
  EXPECT_EQ(current_slot_of_name(registry, "Vammala"), current_slot_of_number(registry, 193));
  EXPECT_EQ(current_slot_of_name(registry, "Kemi\x94"), current_slot_of_number(registry, 124));
}

}  // namespace
