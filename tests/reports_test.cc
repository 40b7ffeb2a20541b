/*
 * Compares the printed reports byte for byte with expected text: the municipality list by
 * district, the list of former municipalities and the certificate requirement tables. The two
 * lists share a report_page_state, whose line counter decides when a page header is due, so a
 * report continues where the previous one stopped. The requirement tables take no page state and
 * end each table with a form feed instead. Tests either build a register from text with
 * register_of or fill certificates directly, then capture the output through written_by.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "data/certificates.h"
#include "data/register.h"
#include "report/former_list.h"
#include "report/municipality_list.h"
#include "report/paged_output.h"
#include "report/requirements.h"
#include "report/table_drawing.h"
#include "support.h"

namespace {

const std::string MARGIN = "     ";
// The page number follows 71 characters: 5 of margin, 13 of title and 53 of fill. Title and fill
// together make 66, the sum behind the other expected headers.
const std::string LIST_HEADER = MARGIN + "SUOMEN KUNNAT" + repeat(' ', 53) + "sivu 1\r\n\r\n";

// One entry of the municipality list: number, space, name, filled to 23 bytes.
std::string entry(const char* number, const std::string& name) {
  // The 23 characters are three digits, a space and up to 19 name bytes, the widest entry a list
  // column holds.
  std::string text = std::string(number) + " " + name;
  return text + repeat(' ', 23 - static_cast<int>(text.size()));
}

// A register line "1NN" + letter for the numbers first..first+count-1 of one district.
std::string district_lines(int first, int count) {
  std::string file;
  for (int i = 0; i < count; i++) {
    char line[16];
    snprintf(line, sizeof line, "%03d%c\r\n", first + i, 'A' + i % 26);
    file += line;
  }
  return file;
}

// Each test gets a fresh fixture, but within a test page survives from one call to the next.
// Calling list() and then former() therefore acts like one run, and a test that wants a fresh run
// must reset page itself.
class Reports : public ::testing::Test {
 protected:
  std::string list() {
    return written_by([this](FILE* out) { print_municipality_list(out, reg, page); });
  }
  std::string former() {
    return written_by([this](FILE* out) { print_former_list(out, reg, page); });
  }
  std::string requirements() {
    return written_by([this](FILE* out) { print_requirements(out, certs); });
  }
  municipality_register reg{};
  report_page_state page{};
  certificate_set certs{};
  table_layout layout{};
};

TEST_F(Reports, PageHeadersPlaceThePageNumberAtColumn71) {
  EXPECT_EQ(written_by([&](FILE* out) { page_header(out, page, "SUOMEN KUNNAT", false); }),
            LIST_HEADER);
  EXPECT_EQ(page.report_line, 3);
  EXPECT_EQ(written_by([&](FILE* out) { page_header(out, page, "OH1", true); }),
            "\f" + MARGIN + "OH1 (jatkuu)" + repeat(' ', 54) + "sivu 2\r\n\r\n");

  // A title of 66 characters uses up the whole fill, so the page number follows it directly. The
  // suffix \" (jatkuu)\" takes 9 of the 66: a title of 57 leaves no space and one of 56 leaves
  // one.
  const std::string long_title = repeat('T', 66);
  EXPECT_EQ(written_by([&](FILE* out) { page_header(out, page, long_title.c_str(), false); }),
            "\f" + MARGIN + long_title + "sivu 3\r\n\r\n");
  const std::string long_continued = repeat('T', 57);
  EXPECT_EQ(written_by([&](FILE* out) { page_header(out, page, long_continued.c_str(), true); }),
            "\f" + MARGIN + long_continued + " (jatkuu)sivu 4\r\n\r\n");
  EXPECT_EQ(written_by([&](FILE* out) { page_header(out, page, repeat('T', 56).c_str(), true); }),
            "\f" + MARGIN + repeat('T', 56) + " (jatkuu) sivu 5\r\n\r\n");
}

TEST_F(Reports, TheSixtySecondNewlineStartsTheNextPage) {
  FILE* discarded = tmpfile();
  page_header(discarded, page, "X", false);
  fclose(discarded);
  std::string line_ends;
  for (int i = 0; i < 61; i++) {
    line_ends += "\r\n";
  }
  EXPECT_EQ(written_by([&](FILE* out) {
              for (int i = 0; i < 61; i++) {
                report_newline(out, page, "X");
              }
            }),
            line_ends);
  EXPECT_EQ(page.report_line, 64);
  EXPECT_EQ(written_by([&](FILE* out) { report_newline(out, page, "X"); }),
            "\r\n\f" + MARGIN + "X (jatkuu)" + repeat(' ', 56) + "sivu 2\r\n\r\n");
  EXPECT_EQ(page.report_line, 3);
  EXPECT_EQ(written_by([&](FILE* out) { print_spaces(out, -3); }), "");
}

TEST_F(Reports, SmallDistrictsFillColumnsTopToBottom) {
  struct district_case {
    int count;
    std::string rows;
  };
  // The row count is the number of entries divided by three, rounded up, and entries run down each
  // column first. Seven entries need 3 rows: 101 to 103, 104 to 106, then 107 alone. Two spaces
  // follow the first and second columns even when the next one is empty, but none follow the
  // third.
  const district_case cases[] = {
      {1, MARGIN + entry("101", "A") + "  \r\n"},
      {2, MARGIN + entry("101", "A") + "  " + entry("102", "B") + "  \r\n"},
      {3,
       MARGIN + entry("101", "A") + "  " + entry("102", "B") + "  " + entry("103", "C") + "\r\n"},
      {4, MARGIN + entry("101", "A") + "  " + entry("103", "C") + "  \r\n" +  //
              MARGIN + entry("102", "B") + "  " + entry("104", "D") + "  \r\n"},
      {7, MARGIN + entry("101", "A") + "  " + entry("104", "D") + "  " + entry("107", "G") +
              "\r\n" +                                                            //
              MARGIN + entry("102", "B") + "  " + entry("105", "E") + "  \r\n" +  //
              MARGIN + entry("103", "C") + "  " + entry("106", "F") + "  \r\n"},
  };
  for (const district_case& c : cases) {
    reg = register_of(district_lines(101, c.count));
    EXPECT_EQ(list(), LIST_HEADER + "\r\n" + MARGIN + "OH1\r\n\r\n" + c.rows + "\r\f")
        << c.count << " entries";
  }
}

TEST_F(Reports, DistrictsFollowInFileOrderAndFullEntriesHaveNoFill) {
  reg = register_of("015" + repeat('n', 19) + "\r\n901Utsjoki\r\n");
  EXPECT_EQ(list(), LIST_HEADER + "\r\n" + MARGIN + "OH0\r\n\r\n" + MARGIN + "015 " +
                        repeat('n', 19) + "  \r\n" + "\r\n" + MARGIN + "OH9\r\n\r\n" + MARGIN +
                        entry("901", "Utsjoki") + "  \r\n\r\f");
  EXPECT_EQ(page.report_line, 12);
}

TEST_F(Reports, AtLineSixtyFiveRowsStartANewPageAndFourRowsAreSplit) {
  reg = register_of(district_lines(101, 13));
  page.report_page = 1;
  page.report_line = 60;
  std::string five_rows = written_by([&](FILE* out) { print_district_group(out, reg, page, 0); });
  EXPECT_EQ(five_rows, "\f" + MARGIN + "OH1" + repeat(' ', 63) + "sivu 2\r\n\r\n" +            //
                           MARGIN + entry("101", "A") + "  " + entry("106", "F") + "  " +      //
                           entry("111", "K") + "\r\n" +                                        //
                           MARGIN + entry("102", "B") + "  " + entry("107", "G") + "  " +      //
                           entry("112", "L") + "\r\n" +                                        //
                           MARGIN + entry("103", "C") + "  " + entry("108", "H") + "  " +      //
                           entry("113", "M") + "\r\n" +                                        //
                           MARGIN + entry("104", "D") + "  " + entry("109", "I") + "  \r\n" +  //
                           MARGIN + entry("105", "E") + "  " + entry("110", "J") + "  \r\n");
  EXPECT_EQ(page.report_line, 8);

  reg = register_of(district_lines(101, 12));
  page.report_page = 1;
  page.report_line = 60;
  std::string four_rows = written_by([&](FILE* out) { print_district_group(out, reg, page, 0); });
  EXPECT_EQ(four_rows,
            "\r\n" + MARGIN + "OH1\r\n\r\n" +  //
                MARGIN + entry("101", "A") + "  " + entry("105", "E") + "  " + entry("109", "I") +
                "\r\n" +  //
                MARGIN + entry("102", "B") + "  " + entry("106", "F") + "  " + entry("110", "J") +
                "\r\n" +                                                               //
                "\f" + MARGIN + "OH1 (jatkuu)" + repeat(' ', 54) + "sivu 2\r\n\r\n" +  //
                MARGIN + entry("103", "C") + "  " + entry("107", "G") + "  " + entry("111", "K") +
                "\r\n" +  //
                MARGIN + entry("104", "D") + "  " + entry("108", "H") + "  " + entry("112", "L") +
                "\r\n");
  EXPECT_EQ(page.report_line, 5);
}

TEST_F(Reports, ADistrictWhoseLastRowEndsThePageLeavesAContinuedHeader) {
  reg = register_of(district_lines(101, 4) + district_lines(201, 1));
  page.report_page = 1;
  page.report_line = 60;
  std::string out = written_by([&](FILE* out) {
    // The return value is the slot where the next district starts, to be passed in as the next
    // start. When the start equals current_count, as in the third call, nothing is written and the
    // same value comes back.
    int next = print_district_group(out, reg, page, 0);
    EXPECT_EQ(next, 4);
    EXPECT_EQ(print_district_group(out, reg, page, next), 5);
    EXPECT_EQ(print_district_group(out, reg, page, 5), 5);
  });
  EXPECT_EQ(out, "\r\n" + MARGIN + "OH1\r\n\r\n" +                                          //
                     MARGIN + entry("101", "A") + "  " + entry("103", "C") + "  \r\n" +     //
                     MARGIN + entry("102", "B") + "  " + entry("104", "D") + "  \r\n" +     //
                     "\f" + MARGIN + "OH1 (jatkuu)" + repeat(' ', 54) + "sivu 2\r\n\r\n" +  //
                     "\r\n" + MARGIN + "OH2\r\n\r\n" + MARGIN + entry("201", "A") + "  \r\n");
}

TEST_F(Reports, AReportWhoseLastRowFillsThePageEndsAfterAnEmptyContinuedPage) {
  // 34 rows (line 40), 34 rows on a new page (line 37), then 25 rows headed in place end at 65.
  reg = register_of(district_lines(100, 100) + district_lines(200, 100) + district_lines(300, 75));
  std::string out = list();
  const std::string ending =
      "\r\n\f" + MARGIN + "OH3 (jatkuu)" + repeat(' ', 54) + "sivu 3\r\n\r\n\r\f";
  // Without this check, a shorter output would make the unsigned subtraction below wrap and substr
  // throw.
  ASSERT_GE(out.size(), ending.size());
  EXPECT_EQ(out.substr(out.size() - ending.size()), ending);
  EXPECT_NE(out.find("\f" + MARGIN + "OH2" + repeat(' ', 63) + "sivu 2\r\n"), std::string::npos);
  // Equal first and last positions mean that the continued mark occurs once, so moving OH2 to page
  // 2 did not count as a continuation.
  EXPECT_EQ(out.find("(jatkuu)"), out.rfind("(jatkuu)"));
}

// Former report fixture: Helsinki, and former entries resolved, without successor, unresolvable.
const char FORMER_REGISTER[] =
    "091Helsinki\r\n"
    "125>091Huopalahti\r\n"
    "126>Vanha\r\n"
    "127>777Tuntematon kunta\r\n";
// The accented letters are single bytes, so string sizes equal printed columns here and in the
// tables below.
const std::string FORMER_TITLE_BLOCK =
    "\r\n" + MARGIN + "ENTISET KUNNAT HYV\x8EKSYT\x8E\x8EN SEURAAVASTI\r\n\r\n";

TEST_F(Reports, FormerListShowsWhatEachFormerMunicipalityCountsAs) {
  // Entry 127 resolves to 0 and is left out, and its 16-character name does not widen the column.
  // Huopalahti sets the name width to 10, so the left column is 4 + 10 = 14 wide and Entinen gets
  // 7 spaces. A successor of -1 prints as question marks.
  reg = register_of(FORMER_REGISTER);
  EXPECT_EQ(former(), FORMER_TITLE_BLOCK + repeat(' ', 16) + "Entinen" + repeat(' ', 7) +
                          " --> Nykyinen\r\n\r\n" +                                    //
                          repeat(' ', 16) + "125 Huopalahti --> 091 Helsinki  \r\n" +  //
                          repeat(' ', 16) + "126 Vanha      --> ???\r\n" + "\f");
  // Title block and column heading take 5 line ends and the two rows 2 more. The closing form feed
  // is not counted here.
  EXPECT_EQ(page.report_line, 7);
}

TEST_F(Reports, FormerListWithoutFormerEntriesOrWithALostCurrentOne) {
  reg = register_of("091Helsinki\r\n");
  EXPECT_EQ(former(), FORMER_TITLE_BLOCK + repeat(' ', 16) + "Entinen --> Nykyinen\r\n\r\n\f");

  // Out of order: the binary search finds 050, the scan from the start stops at 091.
  reg = register_of("091H\r\n050X\r\n120Y\r\n130>050Z\r\n");
  // The first list left lines counted in page, so it is reset to let this one start as a fresh run
  // too.
  page = report_page_state{};
  EXPECT_EQ(former(), FORMER_TITLE_BLOCK + repeat(' ', 16) + "Entinen --> Nykyinen\r\n\r\n" +
                          repeat(' ', 16) + "130 Z --> 050 ???\r\n\f");
}

TEST_F(Reports, FormerListContinuesThePagesOfTheRun) {
  std::string file = "101A\r\n";
  for (int n = 150; n < 200; n++) {
    file += std::to_string(n) + ">101F\r\n";
  }
  reg = register_of(file);
  list();
  EXPECT_EQ(page.report_line, 8);
  std::string out = former();
  const std::string header = "\f" + MARGIN + "ENTISET KUNNAT HYV\x8EKSYT\x8E\x8EN SEURAAVASTI" +
                             repeat(' ', 28) + "sivu 2\r\n\r\n";
  EXPECT_EQ(out.substr(0, header.size()), header);
  EXPECT_EQ(page.report_line, 3 + 2 + 50);

  // Chosen twice in a fresh run: the lines counted the first time stay counted.
  page = report_page_state{};
  std::string first = former();
  EXPECT_EQ(first.substr(0, FORMER_TITLE_BLOCK.size()), FORMER_TITLE_BLOCK);
  // The title block of the first list raised the line counter but not the page number, so the
  // header of the second list is still page 1.
  std::string second = former();
  EXPECT_EQ(second.substr(0, 5), MARGIN) << "a first page header has no form feed";
  EXPECT_NE(second.find("sivu 1\r\n"), std::string::npos);
}

// Certificates for the table tests: kinds and class counts as given, names as given.
certificate_set certificates_with(const std::vector<std::pair<char, std::string>>& kinds_and_names,
                                  int class_count = 1) {
  // Value initialisation zeroes the dates and minimums, so tests set only what they check. The
  // fields with a separate marker for an absent value are set below. The list must fit
  // set.certificates, as nothing here checks its length.
  certificate_set set{};
  set.certificate_count = static_cast<int>(kinds_and_names.size());
  for (int i = 0; i < set.certificate_count; i++) {
    certificate& c = set.certificates[i];
    snprintf(c.name, sizeof c.name, "%s", kinds_and_names[i].second.c_str());
    c.kind = static_cast<certificate_kind>(kinds_and_names[i].first);
    c.band = BAND_ANY;
    c.mode = NOT_GIVEN;
    c.op_class = NOT_GIVEN;
    c.class_count = static_cast<uint8_t>(class_count);
  }
  return set;
}

TEST_F(Reports, TableWidthsAndBorders) {
  certs = certificates_with({{'K', "OHCA-ABC"}, {'K', "OHCA-DEF"}});
  // The total is the label column of 17, its 2 borders, and each certificate column plus its right
  // border: 17 + 2 + 11 + 11 = 41. Names shorter than 10 still get 10 columns.
  EXPECT_EQ(column_widths(layout, certs, 0, 2), 41);
  EXPECT_EQ(layout.label_width, 17);
  EXPECT_EQ(layout.column_width[0], 10);
  EXPECT_EQ(layout.column_width[1], 10);
  layout.table_indent = 0;
  EXPECT_EQ(written_by([&](FILE* out) { table_border(out, layout, '\xC9', '\xD1', '\xBB', 2); }),
            "\r\n\xC9" + repeat('\xCD', 17) + "\xD1" + repeat('\xCD', 10) + "\xD1" +
                repeat('\xCD', 10) + "\xBB");
  EXPECT_EQ(written_by([&](FILE* out) { table_border(out, layout, '\xC9', '\xD1', '\xBB', 0); }),
            "");
  // The last two arguments are the column index and the column count. They pick the thin separator
  // between columns or the double border after the last one. The expected text is split before CW
  // because the C would otherwise be read as another hex digit of \\xB3.
  EXPECT_EQ(written_by([&](FILE* out) {
              table_cell(out, "Mik\x84 tahansa", 10, 0, 2);
              table_cell(out, "CW", 10, 1, 2);
            }),
            "Mik\x84 tahan\xB3"
            "CW" +
                repeat(' ', 8) + "\xBA");
  // A negative indent, as a table wider than the page would give, prints as no indent.
  layout.table_indent = -5;
  EXPECT_EQ(written_by([&](FILE* out) { table_row_start(out, layout); }), "\r\n");

  // Three classes need at least 12 columns, 4 for each class. A name of 17 characters is longer
  // and sets the width itself, while OHCA falls back to 12.
  certs = certificates_with({{'K', "12345678901234567"}}, 3);
  EXPECT_EQ(column_widths(layout, certs, 0, 1), 17 + 2 + 18);
  EXPECT_EQ(layout.column_width[0], 17);
  certs = certificates_with({{'K', "OHCA"}}, 3);
  column_widths(layout, certs, 0, 1);
  EXPECT_EQ(layout.column_width[0], 12);
}

// One table line: CR LF, the indent, the label cell and the given cells.
std::string table_line(int indent, const std::string& label, const std::string& cells) {
  // The padding relies on no label being longer than 17 bytes, the length of the longest one, the
  // operating class label.
  return "\r\n" + repeat(' ', indent) + "\xBA" + label +
         repeat(' ', 17 - static_cast<int>(label.size())) + "\xB3" + cells;
}

TEST_F(Reports, RequirementTableOfOneMunicipalityCertificate) {
  certs = certificates_with({{'K', "OHCA"}});
  certificate& c = certs.certificates[0];
  c.since_day = 1;
  c.since_month = 1;
  c.since_year = 1980;
  // The first index is the table row, 0 to 9 for the districts and 10 for the total, and the
  // second is the class. The total of 150 does not match the sum of 12, which shows that it is
  // printed as stored and not added up.
  c.minimums[1][0] = 12;
  c.minimums[10][0] = 150;
  // Tables are pushed right to end at column 79: 79 - (17 + 2 + 11) = 49.
  const int indent = 49;
  const std::string blank = repeat(' ', 10) + "\xBA";
  const std::string any = "Mik\x84 tahan\xBA";
  std::string expected = "\r\n" + repeat(' ', indent) + "\xC9" + repeat('\xCD', 17) + "\xD1" +
                         repeat('\xCD', 10) + "\xBB";
  expected += table_line(indent, "Todiste", "OHCA      \xBA");
  expected += table_line(indent, "", blank);
  expected += table_line(indent, "Yhteydet alkaen", "1.1.1980  \xBA");
  expected += table_line(indent, "Ty\x94skentelyluokka", any);
  expected += table_line(indent, "L\x84hetelaji", any);
  expected += table_line(indent, "Taajuusalue", any);
  expected += table_line(indent, "", blank);
  expected += table_line(indent, "V\x84himm\x84ism\x84\x84r\x84t", blank);
  expected += table_line(indent, "eri OH-piireist\x84", blank);
  expected += table_line(indent, "", blank);
  expected += table_line(indent, "Luokka", blank);
  expected += table_line(indent, "", blank);
  // Numbers are right-aligned in three characters and the rest of the 10-wide cell is filled.
  // Districts without a minimum print 0.
  for (int d = 0; d <= 9; d++) {
    expected += table_line(indent, "OH" + std::to_string(d),
                           (d == 1 ? " 12" : "  0") + repeat(' ', 7) + "\xBA");
  }
  expected += table_line(indent, "Yht.", "150" + repeat(' ', 7) + "\xBA");
  expected += "\r\n" + repeat(' ', indent) + "\xC8" + repeat('\xCD', 17) + "\xCF" +
              repeat('\xCD', 10) + "\xBC";
  expected += "\r\n\r\nKaikki yhteydet on pidett\x84v\x84 samasta OH-piirist\x84.\r\n\f";
  EXPECT_EQ(written_by([&](FILE* out) { EXPECT_EQ(print_requirements(out, certs), 1); }), expected);
}

TEST_F(Reports, RequirementTableOfAThreeClassAndAnAuroraCertificate) {
  certs = certificates_with({{'K', "OHCA-III"}}, 3);
  certs.certificates[0].op_class = 'P';
  certs.certificates[0].mode = 'c';
  certs.certificates[0].band = BAND_432_MHZ_UP;
  // Class index 0 is printed under III, 1 under II and 2 under I. Each takes three characters and
  // a space, which fills the 12-wide cell exactly.
  certs.certificates[0].minimums[0][0] = 10;
  certs.certificates[0].minimums[0][1] = 20;
  certs.certificates[0].minimums[0][2] = 30;
  std::string three = requirements();
  const int indent = 79 - (17 + 2 + 13);
  EXPECT_NE(three.find(table_line(indent, "Ty\x94skentelyluokka", "Perusluokka \xBA")),
            std::string::npos);
  EXPECT_NE(three.find(table_line(indent, "L\x84hetelaji", "CW" + repeat(' ', 10) + "\xBA")),
            std::string::npos);
  EXPECT_NE(three.find(table_line(indent, "Taajuusalue", "\xF2 432 MHz   \xBA")),
            std::string::npos);
  EXPECT_NE(three.find(table_line(indent, "Luokka", "III  II   I \xBA")), std::string::npos);
  EXPECT_NE(three.find(table_line(indent, "OH0", " 10  20  30 \xBA")), std::string::npos);
  EXPECT_NE(three.find(table_line(indent, "OH1", "  0   0   0 \xBA")), std::string::npos);

  certs = certificates_with({{'R', "Revontuli"}});
  certs.certificates[0].band = BAND_144_MHZ_UP;
  std::string aurora = requirements();
  const int r_indent = 49;
  const std::string blank = repeat(' ', 10) + "\xBA";
  // The lines are joined into one search string so that their order is checked as well as their
  // presence. Kind R has its own wording for the minimums and an extra row for the own district
  // above OH0.
  EXPECT_NE(
      aurora.find(table_line(r_indent, "Taajuusalue", "\xF2 144 MHz \xBA") +
                  table_line(r_indent, "", blank) +
                  table_line(r_indent, "V\x84himm\x84ism\x84\x84r\x84t", blank) +
                  table_line(r_indent, "kuntia yhteens\x84", blank) +
                  table_line(r_indent, "", blank) + table_line(r_indent, "Luokka", blank) +
                  table_line(r_indent, "", blank) + table_line(r_indent, "oma OH-piiri", blank) +
                  table_line(r_indent, "OH0", "  0       \xBA")),
      std::string::npos);
  EXPECT_NE(aurora.find(table_line(r_indent, "OH9", "  0       \xBA") + "\r\n" +
                        repeat(' ', r_indent) + "\xC8"),
            std::string::npos)
      << "no Yht. row";
  // The second sentence is added for kind R; the table of the K certificate above ends after the
  // first.
  const std::string rules =
      "\r\n\r\nKaikki yhteydet on pidett\x84v\x84 samasta OH-piirist\x84."
      "\r\nVain yhdess\x84 yhteydess\x84 saa oma kunta olla sama kuin vasta-aseman kunta.\r\n\f";
  EXPECT_EQ(aurora.substr(aurora.size() - rules.size()), rules);
}

// The number of columns of each table, read off the top borders.
std::vector<int> table_columns(const std::string& report) {
  std::vector<int> columns;
  // The top border has one \\xD1 in front of each certificate column, so counting them up to the
  // closing \\xBB gives the number of certificates in that table.
  for (size_t at = report.find('\xC9'); at != std::string::npos; at = report.find('\xC9', at + 1)) {
    size_t end = report.find('\xBB', at);
    columns.push_back(
        static_cast<int>(std::count(report.begin() + at, report.begin() + end, '\xD1')));
  }
  return columns;
}

TEST_F(Reports, CertificatesAreGroupedByKindUpToFourATable) {
  certs =
      certificates_with({{'K', "A"}, {'K', "B"}, {'K', "C"}, {'K', "D"}, {'K', "E"}, {'R', "F"}});
  std::string report = written_by([&](FILE* out) { EXPECT_EQ(print_requirements(out, certs), 6); });
  // Five K certificates split into 4 and 1, and the change to R starts a third table. Each table
  // ends with a form feed, hence 3.
  EXPECT_EQ(table_columns(report), (std::vector<int>{4, 1, 1}));
  EXPECT_EQ(std::count(report.begin(), report.end(), '\f'), 3);
  // Four columns make 17 + 2 + 4 * 11 = 63, which leaves an indent of 16.
  EXPECT_EQ(report.find("\r\n" + repeat(' ', 79 - 63) + "\xC9"), 0u) << "four 10-wide columns";

  // Only neighbours of the same kind share a table. The second K certificate is not moved up to
  // the first, so the order of the set is kept.
  certs = certificates_with({{'K', "A"}, {'R', "B"}, {'K', "C"}});
  EXPECT_EQ(table_columns(requirements()), (std::vector<int>{1, 1, 1}));

  // An empty set prints just the message, with no table or form feed, and returns 0.
  certs = certificates_with({});
  EXPECT_EQ(written_by([&](FILE* out) { EXPECT_EQ(print_requirements(out, certs), 0); }),
            "Tiedot todisteista puuttuvat!\r\n");
  EXPECT_EQ(page.report_line, 0) << "the requirements leave the page state alone";
}

}  // namespace
