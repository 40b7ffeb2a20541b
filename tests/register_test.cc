/*
 * Feeds literal register text to register_of and checks the municipality_register that comes back.
 * Current entries fill the array from slot 0 upwards, while former ones, marked by '>' after the
 * number, fill it from slot 499 downwards, so one 500-slot array serves both. Successors and
 * district counts are derived from those entries, and format_entry turns a slot into fixed-width
 * text.
 */
#include "data/register.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/successors.h"
#include "support.h"

namespace {

TEST(Register, StoresCurrentAndFormerEntriesFromBothEnds) {
  municipality_register reg = register_of(
      "-5xy\r\n"
      "\r\n"
      " \t \r\n"
      "125>091Huopalahti\r\n"
      "126>Vanha\r\n"
      "12\r\n"
      "091Helsinki\r\n"
      "127>\r\n"
      "2001 space\r\n");
  ASSERT_EQ(reg.current_count, 4) << "blank lines are no entries";
  ASSERT_EQ(reg.former_count, 3);

  struct expected_entry {
    int slot;
    int number;
    const char* name;
    int successor;
  };
  // The first three characters are the number field, so -5xy gives -5 with name y and 2001 space
  // gives 200 with name 1 space. A '>' line without successor digits stores -1.
  const expected_entry expected[] = {
      {0, -5, "y", 0},
      {1, 12, "", 0},
      {2, 91, "Helsinki", 0},
      {3, 200, "1 space", 0},
      {499, 125, "Huopalahti", 91},
      {498, 126, "Vanha", -1},
      {497, 127, "", -1},
  };
  for (const expected_entry& e : expected) {
    const municipality& m = reg.municipalities[e.slot];
    EXPECT_EQ(m.number, e.number) << "slot " << e.slot;
    EXPECT_STREQ(m.name, e.name) << "slot " << e.slot;
    EXPECT_EQ(m.successor, e.successor) << "slot " << e.slot;
  }
}

TEST(Register, FormerNameStartsAfterTheSuccessorEvenWhenShort) {
  // The successor field is three characters wide: 130>1234Name takes 123 and leaves 4Name. In
  // 125>09 the line ends inside the field, which still reads as 9.
  municipality_register reg = register_of("125>09\r\n130>1234Name\r\n");
  EXPECT_EQ(reg.municipalities[499].successor, 0);  // 9 is no municipality here
  EXPECT_STREQ(reg.municipalities[499].name, "");
  EXPECT_STREQ(reg.municipalities[498].name, "4Name");
}

TEST(Register, CutsNamesToNineteenBytes) {
  municipality_register reg = register_of("101" + repeat('n', 30) + "\r\n");
  EXPECT_STREQ(reg.municipalities[0].name, repeat('n', 19).c_str());
}

TEST(Register, KeepsTheFirstFiveHundredLinesInFileOrder) {
  municipality_register reg{};
  std::string file;
  for (int i = 0; i < 460; i++) {
    char line[16];
    snprintf(line, sizeof line, "%03dC%d\r\n", i % 1000, i);
    file += line;
  }
  // The 460 current lines leave 40 slots, so former entries 0 to 39 land in slots 499 down to 460
  // and the last 20 are dropped.
  for (int i = 0; i < 60; i++) {
    char line[24];
    snprintf(line, sizeof line, "%03d>001F%d\r\n", 500 + i, i);
    file += line;
  }
  reg = register_of(file);
  EXPECT_TRUE(reg.truncated);
  EXPECT_EQ(reg.current_count, 460);
  EXPECT_EQ(reg.former_count, 40);
  EXPECT_STREQ(reg.municipalities[460].name, "F39");
  EXPECT_STREQ(reg.municipalities[459].name, "C459");

  reg = register_of("101A\r\n");
  EXPECT_FALSE(reg.truncated);
}

TEST(Register, BlankLinesTakeNoSlotAndCountInNoDistrict) {
  municipality_register reg{};
  std::string sample = file_contents(KUNNAT_EXAMPLES_DIR "/OHCS.TXT");
  reg = register_of(sample);
  int16_t counts[DISTRICT_TOTAL + 1];
  // Copied because reg is overwritten by each later register that is compared with these counts.
  memcpy(counts, reg.district_counts, sizeof counts);
  for (const char* blank : {"\r\n", "  \r\n", "\t\r\n", "\n\n\n"}) {
    reg = register_of(sample + blank + blank);
    EXPECT_FALSE(reg.truncated) << "497 entries and blank lines";
    EXPECT_EQ(reg.current_count + reg.former_count, 497);
    EXPECT_EQ(memcmp(counts, reg.district_counts, sizeof counts), 0);
    EXPECT_EQ(reg.district_counts[0], 16);
  }
}

TEST(FormatEntry, PadsCutsAndZeroFills) {
  municipality_register reg = register_of("091Helsinki\r\n-5xy\r\n999" + repeat('n', 19) + "\r\n");
  entry_text text;
  // Width 23 is three digits, a space and 19 name bytes. A minus sign uses one of the three
  // places. Asking for 99 yields only 4 + 19 + 12 = 35 characters.
  EXPECT_EQ(std::string(format_entry(reg, 0, 23, text)), "091 Helsinki" + repeat(' ', 11));
  EXPECT_EQ(std::string(format_entry(reg, 0, 6, text)), "091 He");
  EXPECT_EQ(std::string(format_entry(reg, 1, 5, text)), "-05 y");
  EXPECT_EQ(std::string(format_entry(reg, 2, 23, text)), "999 " + repeat('n', 19));
  EXPECT_EQ(std::string(format_entry(reg, 2, 99, text)),
            "999 " + repeat('n', 19) + repeat(' ', 12));
}

struct chain_case {
  const char* what;
  std::string file;
  std::vector<int> successors;  // of slots 499, 498, ...
};

TEST(Successors, FollowChainsToCurrentMunicipalities) {
  municipality_register reg{};
  const chain_case cases[] = {
      {"two steps, later former first", "091H\r\n120>125A\r\n125>091B\r\n", {91, 91}},
      {"earlier former first", "091H\r\n120>091A\r\n125>120B\r\n", {91, 91}},
      {"search passes over a neighbour",
       "091H\r\n110>091A\r\n120>091B\r\n125>110C\r\n",
       {91, 91, 91}},
      {"no successor is inherited", "091H\r\n130>A\r\n131>130B\r\n", {-1, -1}},
      {"missing target", "091H\r\n140>777A\r\n", {0}},
      {"cycle", "091H\r\n150>151A\r\n151>150B\r\n", {0, 0}},
  };
  for (const chain_case& c : cases) {
    reg = register_of(c.file);
    // Former entry i of the file sits in slot 499 - i. A resolved chain holds the final current
    // number, -1 is handed on along the chain, and 0 marks a missing target or a cycle.
    for (size_t i = 0; i < c.successors.size(); i++) {
      EXPECT_EQ(reg.municipalities[499 - i].successor, c.successors[i])
          << c.what << ", former " << i;
    }
  }
}

TEST(Successors, StopAfterAHundredPasses) {
  municipality_register reg{};
  // 150 former entries numbered 150 that name themselves: each pass finds the next one down,
  // and the unresolved end moves back by one entry a pass, so 100 passes reach only 100 of them.
  std::string file = "001H\r\n";
  for (int i = 0; i < 150; i++) {
    file += "150>150F\r\n";
  }
  reg = register_of(file);
  EXPECT_EQ(reg.municipalities[350].successor, 0);
  EXPECT_EQ(reg.municipalities[449].successor, 0);
  // The 50 entries in slots 450 to 499 were not reached and keep the raw number from the file.
  EXPECT_EQ(reg.municipalities[450].successor, 150);
  EXPECT_EQ(reg.municipalities[499].successor, 150);
}

TEST(DistrictCounts, CountCurrentMunicipalitiesPerDistrict) {
  municipality_register reg = register_of("101A\r\n102B\r\n205C\r\n901D\r\n950>101E\r\n");
  // The district is the hundreds digit, and the last element is the total, 2 + 1 + 1 = 4. Former
  // entry 950 adds nothing to district 9.
  const int16_t expected[] = {0, 2, 1, 0, 0, 0, 0, 0, 0, 1, 4};
  for (int d = 0; d <= DISTRICT_TOTAL; d++) {
    EXPECT_EQ(reg.district_counts[d], expected[d]) << "district " << d;
  }

  // District 1 appears as two runs, 101 and then 102 with 103. The later run replaces the count of
  // 1 with 2, but the total still includes all four entries.
  reg = register_of("101A\r\n205C\r\n102B\r\n103B\r\n");
  EXPECT_EQ(reg.district_counts[1], 2) << "the last run of a district counts";
  EXPECT_EQ(reg.district_counts[DISTRICT_TOTAL], 4);

  reg = register_of("950>101E\r\n");
  for (int16_t count : reg.district_counts) {
    EXPECT_EQ(count, 0);
  }
}

}  // namespace
