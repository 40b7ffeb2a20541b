// Data files saved as UTF-8 read as the same code page 437 text; code page 437 files as before.
#include <gtest/gtest.h>

#include "data/line_reader.h"
#include "support.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace {

// Code page 437 bytes as UTF-8, character by character (ASCII as it is).
std::string utf8_of(const std::string& cp437) {
  std::string utf8;
  // The unsigned type keeps bytes from 0x80 up positive, both for the comparison below and as an
  // index into cp437_unicode.
  for (unsigned char byte : cp437) {
    // CR, LF and the other control bytes pass unchanged, so line ends survive; only the upper half
    // goes through the table, where 0x84 becomes the two bytes C3 A4.
    if (byte < 0x80) {
      utf8 += static_cast<char>(byte);
      continue;
    }
    char encoded[3];
    // The buffer gets no terminator here; the count utf8_encode returns says how many of the three
    // bytes to append.
    utf8.append(encoded, utf8_encode(cp437_unicode[byte], encoded));
  }
  return utf8;
}

const std::string BOM = "\xEF\xBB\xBF";

// The first line of bytes as read_data_line gives it, with max.
std::string first_line_of(const std::string& bytes, int max) {
  FILE* in = stream_of(bytes);
  // Sized for 80 characters whatever max is, so a case must not ask for more than 80.
  char line[data_line_capacity(80)];
  padding_knowledge padding;
  int length = read_data_line(in, line, max, padding);
  fclose(in);
  // The returned length bounds the text, and a negative one turns into a marker that matches none
  // of the expected texts.
  return length < 0 ? "<-1>" : std::string(line, static_cast<size_t>(length));
}

TEST(Utf8Lines, ReadAsTheSameCodePage437Text) {
  struct line_case {
    const char* what;
    std::string bytes;
    int max;
    std::string expected;
  };
  // A hex escape swallows every hex digit after it, so a byte written this way must not stand
  // directly before a digit or a letter from a to f.
  const std::string finnish = "H\x84meenlinna \x8E\x84ni\x94";  // Hämeenlinna Ääniö
  // Three digits and 52 letters make 55 characters, but 3 + 104 = 107 bytes in UTF-8.
  const std::string long_line = "101" + repeat("\x84", 52);     // 55 characters
  // The encoding is settled for a line as a whole: one stray 0x84 leaves even the valid pair C3 A4
  // before it as two code page 437 characters. C0 AF would be a slash spelled in more bytes than
  // it needs. The three bytes of the euro sign shrink to one question mark.
  const line_case cases[] = {
      {"code page 437", finnish, 55, finnish},
      {"UTF-8", utf8_of(finnish), 55, finnish},
      {"UTF-8 after a byte-order mark", BOM + utf8_of(finnish), 55, finnish},
      {"ASCII after a byte-order mark", BOM + "091Helsinki", 55, "091Helsinki"},
      {"55 characters of UTF-8 are not cut early", utf8_of(long_line) + "\r\n", 55, long_line},
      {"the cut counts characters", utf8_of(long_line + "\x94\x94\x94"), 55, long_line},
      {"cut inside the raw bytes", utf8_of(repeat("\x84", 200)), 55, repeat("\x84", 55)},
      {"no code page 437 character", "Euro \xE2\x82\xAC", 55, "Euro ?"},
      {"an invalid sequence leaves code page 437", "\xC3\xA4 and \x84", 55, "\xC3\xA4 and \x84"},
      {"an overlong form is no UTF-8", "\xC0\xAF x", 55, "\xC0\xAF x"},
      {"a code page 437 line cut as before", repeat("\x84", 60), 55, repeat("\x84", 55)},
  };
  for (const line_case& c : cases) {
    EXPECT_EQ(first_line_of(c.bytes, c.max), c.expected) << c.what;
  }

  FILE* in = stream_of(BOM + "a\r\n" + BOM + "b\r\n");
  char line[data_line_capacity(55)];
  padding_knowledge padding;
  read_data_line(in, line, 55, padding);
  EXPECT_STREQ(line, "a");
  read_data_line(in, line, 55, padding);
  EXPECT_STREQ(line, "b") << "every line loses its mark, as files joined with cat have them";
  fclose(in);
}

TEST(Utf8Lines, GiveTheSameEntriesKeywordsAndValues) {
  const std::string ohcs =
      "101H\x84meenlinna\r\n"
      "102\x8E\x84nekosken maalaiskunta\r\n"
      "103\x8Eht\x84rinj\x84rven kunta\r\n"
      "150>101Hauho\r\n";
  // The date ends at character 76, which in UTF-8 is byte 126 because the 50 letters before it
  // take two bytes each; a limit counted in bytes could lose it.
  const std::string ohcas =
      "Todiste: OHCA-\x84\r\n"
      "Yhteydet alkaen: " +
      repeat("\x84", 50) +
      " 1.6.1985\r\n"
      "Ty\x94skentelyluokka: Perusluokka\r\n"
      "L\x84hetelaji: CW\r\n"
      "Taajuusalue: \xF2 432 MHz\r\n"
      "V\x84himm\x84ism\x84\x84r\x84t:\r\n"
      "OH1: Kaikki\r\n";
  municipality_register cp437_register = register_of(ohcs);
  certificate_set cp437_set = certificates_of(ohcas, cp437_register);
  // One round without a byte-order mark and one with it, both held against the code page 437
  // results above.
  for (const std::string& mark : {std::string(), BOM}) {
    municipality_register reg = register_of(mark + utf8_of(ohcs));
    ASSERT_EQ(reg.current_count, 3);
    for (int slot : {0, 1, 2, 499}) {
      EXPECT_STREQ(reg.municipalities[slot].name, cp437_register.municipalities[slot].name);
    }
    EXPECT_STREQ(reg.municipalities[2].name, "\x8Eht\x84rinj\x84rven kunta")
        << "19 letters are not cut short";
    certificate_set set = certificates_of(mark + utf8_of(ohcas), reg);
    const certificate& c = set.certificates[0];
    EXPECT_STREQ(c.name, "OHCA-\x84");
    EXPECT_EQ(c.since_year, 1985) << "the date at character 70 is not cut off";
    EXPECT_EQ(c.op_class, OP_CLASS_BASIC);
    EXPECT_EQ(c.mode, MODE_CW);
    EXPECT_EQ(c.band, BAND_432_MHZ_UP);
    // Kaikki comes out as 3, the number of current municipalities in the register.
    EXPECT_EQ(c.minimums[1][0], 3);
    // Compares raw bytes, so whatever lies behind the end of a name or between members must match
    // too.
    EXPECT_EQ(memcmp(&c, &cp437_set.certificates[0], sizeof c), 0);
  }
}

TEST(Utf8Lines, TheSampleDataInUtf8GivesTheSameReports) {
  std::string ohcs = file_contents(KUNNAT_EXAMPLES_DIR "/OHCS.TXT");
  std::string ohcas = file_contents(KUNNAT_EXAMPLES_DIR "/OHCAS.TXT");
  three_reports expected = reports_of(ohcs, ohcas);
  for (const std::string& mark : {std::string(), BOM}) {
    three_reports reports = reports_of(mark + utf8_of(ohcs), mark + utf8_of(ohcas));
    EXPECT_EQ(reports.list, expected.list);
    EXPECT_EQ(reports.former, expected.former);
    EXPECT_EQ(reports.requirements, expected.requirements);
  }
  // Ties the expected list to the stored report; without this, both encodings could be wrong in
  // the same way and still agree.
  EXPECT_EQ(expected.list, file_contents(KUNNAT_TESTS_DIR "/golden/KUNNAT.TXT"));
}

}  // namespace

namespace {

TEST(Utf8Report, EachCharacterItsOwnAndTheLinesEndedAsAsked) {
  struct conversion_case {
    const char* what;
    std::string cp437;
    const char* line_end;
    std::string utf8;
  };
  // The control byte case gives its length, 4, because the text holds a NUL that would otherwise
  // end it; that NUL comes out as a space.
  const conversion_case cases[] = {
      {"letters and box lines", "\x84\x94\x86\x8E\x99\x8F \xC9\xCD\xBB", "\n",
       "\xC3\xA4\xC3\xB6\xC3\xA5\xC3\x84\xC3\x96\xC3\x85 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},
      {"CR LF as LF", "a\r\nb\r\n", "\n", "a\nb\n"},
      {"CR LF as CR LF", "a\r\nb\r\n", "\r\n", "a\r\nb\r\n"},
      {"a lone LF ends a line as well", "a\nb", "\r\n", "a\r\nb"},
      {"the form feed stays, the CR before it goes", "a\r\n\fb\r\f", "\n", "a\n\fb\f"},
      {"a control byte as its glyph", std::string("\x1b\a\x00\x7f", 4), "\n",
       "\xE2\x86\x90\xE2\x80\xA2 \xE2\x8C\x82"},
      {"nothing", "", "\n", ""},
  };
  for (const conversion_case& c : cases) {
    EXPECT_EQ(utf8_text_of_cp437(c.cp437.data(), c.cp437.size(), c.line_end), c.utf8) << c.what;
  }
}

}  // namespace
