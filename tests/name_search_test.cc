#include "data/name_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "support.h"

namespace {

// "kind fit: NNN name, ..." where NNN is the number of the candidate's entry, and "> MMM" the
// number of the current municipality it counts as where that is another ("> -" for none).
std::string described(const municipality_register& registry, const name_search_result& result) {
  static const char* const KINDS[] = {"exact", "unique", "several", "none"};
  static const char* const FITS[] = {"name", "without marks", "lost marks", "beginning", "nearest"};
  std::string text = std::string(KINDS[static_cast<int>(result.kind)]) + " " +
                     FITS[static_cast<int>(result.fit)] + ":";
  for (int i = 0; i < result.kept; i++) {
    const name_candidate& candidate = result.candidates[i];
    char number[16];
    snprintf(number, sizeof number, "%03d", registry.municipalities[candidate.slot].number);
    text += std::string(i == 0 ? " " : ", ") + number + " " + candidate.name;
    if (candidate.current < 0) {
      text += " > -";
    } else if (candidate.current != candidate.slot) {
      snprintf(number, sizeof number, "%03d", registry.municipalities[candidate.current].number);
      text += std::string(" > ") + number;
    }
  }
  if (result.count > result.kept) {
    text += " and " + std::to_string(result.count - result.kept) + " more";
  }
  return text;
}

struct search_case {
  const char* typed;
  const char* expected;
};

void expect_searches(const municipality_register& registry, const search_case* cases,
                     size_t count) {
  for (size_t i = 0; i < count; i++) {
    EXPECT_EQ(described(registry, search_name(registry, cases[i].typed)), cases[i].expected)
        << "typed '" << cases[i].typed << "'";
  }
}

// The names as the user may type them, in the sample register.
TEST(NameSearch, FindsTheSampleRegistersMunicipalitiesAsTheyAreTyped) {
  municipality_register registry =
      register_of(file_contents(std::string(KUNNAT_EXAMPLES_DIR) + "/OHCS.TXT"));
  const search_case cases[] = {
      // The name, in any case, å, ä and ö folded too; spaces around it do not count.
      {"H\x8EMEENLINNA", "exact name: 309 H\x84meenlinna"},
      {"  Kauniainen ", "exact name: 213 Kauniainen"},
      // The other language's name, and a former municipality that the register has no entry
      // for, lead to the entry of the municipality they name.
      {"Grankulla", "exact name: 213 Grankulla"},
      {"Vammala", "exact name: 193 Vammala"},
      {"kemi\x94", "exact name: 124 Kemi\x94"},
      // A former municipality of the register's own: its entry and where it leads.
      {"Jyv\x84skyl\x84n mlk", "exact name: 615 Jyv\x84skyl\x84n mlk > 614"},
      // Without the letters' marks.
      {"brando", "unique without marks: 001 Br\x84nd\x94"},
      {"hameenlinna", "unique without marks: 309 H\x84meenlinna"},
      {"aanekoski", "unique without marks: 692 \x8E\x84nekoski"},
      {"kemio", "unique without marks: 124 Kemi\x94"},
      {"mantta vilppula", "unique without marks: 360 M\x84ntt\x84-Vilppula"},
      // With the marks lost, or each given as a question mark.
      {"Jyvskyl", "unique lost marks: 614 Jyv\x84skyl\x84"},
      {"Jyv?skyl?", "unique lost marks: 614 Jyv\x84skyl\x84"},
      // A beginning: one municipality, of whatever language; or several, by number.
      {"kauni", "unique beginning: 213 Kauniainen"},
      {"helsingf", "unique beginning: 206 Helsingfors"},
      {"hels", "unique beginning: 206 Helsinki"},
      {"kauh", "several beginning: 624 Kauhajoki, 625 Kauhava"},
      // Nothing fits: the nearest names, best first, where any is near.
      {"brandoe", "none nearest: 001 Br\x84nd\x94"},
      {"kaunianen", "none nearest: 213 Kauniainen"},
      {"qwxzqwxz", "none nearest:"},
      {"", "none nearest:"},
      {"   ", "none nearest:"},
  };
  expect_searches(registry, cases, std::size(cases));
}

// The register's rules of a name shared by several entries, and the limits of the answer.
TEST(NameSearch, TellsEntriesThatShareANameApartByTheirNumbers) {
  municipality_register registry = register_of(
      "101Aura\r\n"
      "150>189Vanha\r\n"
      "151>189Vanha\r\n"
      "160>101Kahtaalle\r\n"
      "161>189Kahtaalle\r\n"
      "170>Kadonnut\r\n"
      "180>206Turku\r\n"
      "189Turku\r\n"
      "206Helsinki\r\n"
      "341Tampere\r\n"
      "342Tampere\r\n");
  const search_case cases[] = {
      // A current and a former entry of one name: the current one, as a QTH counts.
      {"turku", "exact name: 189 Turku"},
      // Two current ones, or former ones that lead to different ones: for the user to choose.
      {"tampere", "several name: 341 Tampere, 342 Tampere"},
      {"kahtaalle", "several name: 160 Kahtaalle > 101, 161 Kahtaalle > 189"},
      {"vanha", "several name: 150 Vanha > 189, 151 Vanha > 189"},
      // A former one that leads nowhere is found, and says so.
      {"kadonnut", "exact name: 170 Kadonnut > -"},
      // A register without the municipality a former name went into does not place it.
      {"Vammala", "none nearest:"},
      {"t", "several beginning: 189 Turku, 341 Tampere, 342 Tampere"},
  };
  expect_searches(registry, cases, std::size(cases));

  std::string long_name = repeat('a', NAME_SEARCH_TYPED_MOST) + "ura";
  EXPECT_EQ(described(registry, search_name(registry, long_name.c_str())), "none nearest:");
}

TEST(NameSearch, KeepsTheFirstCandidatesByNumberAndCountsTheOthers) {
  municipality_register registry =
      register_of(file_contents(std::string(KUNNAT_EXAMPLES_DIR) + "/OHCS.TXT"));
  name_search_result result = search_name(registry, "k");
  EXPECT_EQ(result.kind, name_match::several);
  EXPECT_EQ(result.kept, NAME_SEARCH_KEPT);
  EXPECT_GT(result.count, 40);
  for (int i = 1; i < result.kept; i++) {
    EXPECT_LT(registry.municipalities[result.candidates[i - 1].slot].number,
              registry.municipalities[result.candidates[i].slot].number);
  }
  // Where several are near, no more than a few.
  result = search_name(registry, "kemij");
  EXPECT_EQ(described(registry, result),
            "several beginning: 905 Kemij\x84rvi, 906 Kemij\x84rven mlk > 905");
}

// An answer at a prompt that takes a municipality: the number it gives, or what the user is
// told, lines that fit the screen.
TEST(NameSearch, AnAnswerGivesTheNumberOfWhatItNamesOrSaysWhatFitsInstead) {
  municipality_register registry =
      register_of(file_contents(std::string(KUNNAT_EXAMPLES_DIR) + "/OHCS.TXT"));
  struct answer_case {
    const char* typed;
    int number;
    const char* refusal;
  } cases[] = {
      {"206", 206, ""},
      {" 5 ", 5, ""},
      {"167", 167, ""},  // a former municipality, as a card names it
      {"999", -1, "Kuntaluettelossa ei ole sen numeroista kuntaa!"},
      {"0206", -1, "Kuntaluettelossa ei ole sen numeroista kuntaa!"},
      {"brando", 1, ""},
      {"Jyvskyl", 614, ""},
      {"kauni", 213, ""},
      // A former municipality by its name keeps its own number; one that the register has no
      // entry for gives the number it counts as.
      {"Perni\x94", 167, ""},
      {"Vammala", 193, ""},
      {"Kemi\x94", 124, ""},
      {"kauh", -1, "Tarkoititko: 624 Kauhajoki, 625 Kauhava?"},
      {"brandoe", -1,
       "Kuntaluettelossa ei ole kuntaa nimelt\x84 'brandoe'. L\x84himm\x84t: 001 Br\x84nd\x94"},
      {"qwxzqwxz", -1, "Kuntaluettelossa ei ole kuntaa nimelt\x84 'qwxzqwxz'."},
      {"a\x1b[2Jb", -1, "Kuntaluettelossa ei ole kuntaa nimelt\x84 'a?[2Jb'."},
  };
  for (const answer_case& c : cases) {
    char refusal[ANSWER_REFUSAL_CAPACITY];
    EXPECT_EQ(municipality_of_answer(registry, c.typed, refusal, sizeof refusal), c.number)
        << c.typed;
    EXPECT_STREQ(refusal, c.refusal) << c.typed;
  }
  // Many candidates: the first by number on lines of at most 79 columns, and the others
  // counted.
  char refusal[ANSWER_REFUSAL_CAPACITY];
  EXPECT_EQ(municipality_of_answer(registry, "k", refusal, sizeof refusal), -1);
  std::string text = refusal;
  EXPECT_EQ(text.rfind("Tarkoititko: 008 Kumlinge,", 0), 0u) << text;
  EXPECT_NE(text.find("\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find(" muuta?"), text.size() - 7) << text;
  for (size_t begin = 0; begin < text.size();) {
    size_t end = std::min(text.find("\r\n", begin), text.size());
    EXPECT_LE(end - begin, 79u) << text;
    begin = end + 2;
  }
  // A refusal is cut to the room it is given.
  char small[16];
  EXPECT_EQ(municipality_of_answer(registry, "qwxzqwxz", small, sizeof small), -1);
  EXPECT_LT(strlen(small), sizeof small);
}

}  // namespace
