// OMAT.TXT: which line is which keyword's, which codeset a line is in, and what is written back.
#include "data/own_station.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"
#include "text/ascii.h"

namespace {

// Takes the file as bytes with an explicit length, so a case needs no file on disk. The station
// returned is both what a test inspects and the unedited state that own_station_text is later
// given beside the changed copy.
own_station loaded(const std::string& file) {
  own_station station;
  load_own_station_bytes(station, file.data(), file.size());
  return station;
}

// Where keyword is -1, value is nullptr and is never compared.
struct keyword_case {
  const char* line;
  int keyword;  // -1: the user's own line
  const char* value;
};

// The keyword ends at a blank, a tab, a colon or the end of the line; letter case and leading
// blanks make no difference. A letter, a digit or a hyphen right after it makes the line the
// user's own: "Kunta:206" is the municipality, "Kunta206" is not.
TEST(OwnStationKeywords, AKeywordIsAWholeWordAndEveryOtherLineIsTheUsers) {
  const keyword_case cases[] = {
      {"Tunnus: OH2XYZ", OWN_CALL, "OH2XYZ"},
      {"tunnus OH2XYZ", OWN_CALL, "OH2XYZ"},
      {"  Kunta:206", OWN_MUNICIPALITY, "206"},
      {"Nimi\tMatti", OWN_NAME, "Matti"},
      {"Nimi : Matti ", OWN_NAME, "Matti"},
      {"Osoite", OWN_ADDRESS, ""},
      {"Osoite:", OWN_ADDRESS, ""},
      {"POSTITOIMIPAIKKA: 00100 Helsinki", OWN_POST_OFFICE, "00100 Helsinki"},
      {"Nimimerkki: Pete", -1, nullptr},
      {"Kuntaliitos 2009: ei koske", -1, nullptr},
      {"Tunnukset: OH2A OH2B", -1, nullptr},
      {"Osoitteet:", -1, nullptr},
      {"Postitoimipaikka-alue: Uusimaa", -1, nullptr},
      {"Kunta206", -1, nullptr},
      {"# Nimi: Matti", -1, nullptr},
      {"", -1, nullptr},
  };
  for (const keyword_case& c : cases) {
    // own_keyword_of leaves the value in the buffer it is given, so each case works on a writable
    // copy of its literal.
    char line[80];
    copy_bounded(line, sizeof line, c.line);
    EXPECT_EQ(own_keyword_of(line), c.keyword) << c.line;
    if (c.keyword >= 0) {
      EXPECT_STREQ(line, c.value) << c.line;
    }
  }
}

TEST(OwnStationKeywords, LinesThatOnlyBeginWithAKeywordAreKeptAndNotReplaced) {
  const std::string file =
      "Nimimerkki: Pete\r\nKunta: 206\r\nKuntaliitos 2009: ei koske\r\nNimi: Matti\r\n";
  // "Nimimerkki" stands before the real Nimi line and "Kuntaliitos" after the real Kunta line, so
  // a match on the beginning alone would show whether the first or the last such line won.
  own_station station = loaded(file);
  EXPECT_STREQ(station.texts[OWN_NAME], "Matti");
  EXPECT_EQ(station.municipality, 206) << "the file's own Kunta, not the later line";

  // The edit goes into a copy because own_station_text takes both the loaded state and the changed
  // one. Only the two keyword lines differ in the result, each in its old place, and 49 comes out
  // padded to three digits as 049.
  own_station changed = station;
  copy_bounded(changed.texts[OWN_NAME], OWN_TEXT_CAPACITY, "Pekka");
  changed.municipality = 49;
  char text[OWN_TEXT_MAX];
  size_t length = own_station_text(station, changed, text, sizeof text);
  EXPECT_EQ(std::string(text, length),
            "Nimimerkki: Pete\r\nKunta: 049\r\nKuntaliitos 2009: ei koske\r\nNimi: Pekka\r\n");

  // With no keyword lines the name is empty and the municipality is -1. A name given then gets a
  // new line ahead of the user's lines, and the municipality, still -1, adds no Kunta line.
  own_station none = loaded("Nimimerkki: Pete\r\nKuntaliitos 2009: ei koske\r\n");
  EXPECT_STREQ(none.texts[OWN_NAME], "");
  EXPECT_EQ(none.municipality, -1);
  changed = none;
  copy_bounded(changed.texts[OWN_NAME], OWN_TEXT_CAPACITY, "Pekka");
  length = own_station_text(none, changed, text, sizeof text);
  EXPECT_EQ(std::string(text, length),
            "Nimi: Pekka\r\nNimimerkki: Pete\r\nKuntaliitos 2009: ei koske\r\n");
}

struct codeset_case {
  const char* what;
  std::string line;
  line_codeset codeset;
};

// The same letter tells the codesets apart: ä is 0x84 in code page 437 and 0xE4 in Latin-1, while
// 0xC4 is a box line in the former and Ä in the latter. Such a byte counts against code page 437
// when it touches a letter, yet one 0x84 elsewhere in the line settles it as code page 437. The
// literal with \x8A is split because the following "a" would otherwise be read as another hex
// digit.
TEST(OwnStationCodeset, ALineIsAsciiUtf8Cp437OrNeither) {
  const codeset_case cases[] = {
      {"ASCII", "Nimi: Matti", line_codeset::ascii},
      {"UTF-8", "Nimi: M\xC3\xA4kinen", line_codeset::utf8},
      {"code page 437 letters", "Nimi: M\x84kinen", line_codeset::cp437},
      {"code page 437 capitals and box lines", "\xC4\xC4 \x8E\x99 \xC4\xC4", line_codeset::cp437},
      {"code page 437 signs beside no letter", "Osoite: Tie 5 \xF8 1/2 \xAB", line_codeset::cp437},
      {"Latin-1 between letters", "Nimi: M\xE4kinen", line_codeset::neither},
      {"Latin-1 at the end of a word", "Kunta: 206 Mants\xE4l\xE4", line_codeset::neither},
      {"Latin-1 capital first", "Postitoimipaikka: \xC4\xE4nekoski", line_codeset::neither},
      {"Windows-1252 letter beside a letter",
       "Nimi: \x8A"
       "arkov\xE1",
       line_codeset::neither},
      {"Latin-1 and a code page 437 letter too", "M\xE4ki \x84", line_codeset::cp437},
  };
  for (const codeset_case& c : cases) {
    EXPECT_EQ(codeset_of_line(c.line.data(), c.line.size(), false), c.codeset) << c.what;
  }
}

struct encoding_case {
  const char* what;
  std::string file;
  own_encoding encoding;
  int unreadable_line;  // the first line that is neither UTF-8 nor code page 437, 0 for none
};

// Lines count from 1 and only the first unreadable one is reported; the file still gets an
// encoding, cp437. A lone CR ends a line, so "# \r\rOsoite" has its empty line as 2 and Osoite as
// 3. A byte-order mark makes even plain ASCII content UTF-8.
TEST(OwnStationCodeset, TheFilesEncodingAndItsFirstLineInNeither) {
  const encoding_case cases[] = {
      {"none", "", own_encoding::ascii, 0},
      {"ASCII", "Tunnus: OH2XYZ\r\nNimi: Matti\r\n", own_encoding::ascii, 0},
      {"a byte-order mark", "\xEF\xBB\xBFTunnus: OH2XYZ\r\n", own_encoding::utf8, 0},
      {"UTF-8", "Tunnus: OH2XYZ\nNimi: M\xC3\xA4ki\n", own_encoding::utf8, 0},
      {"code page 437", "Tunnus: OH2XYZ\nNimi: M\x84ki\n", own_encoding::cp437, 0},
      {"Latin-1 on line 2", "Tunnus: OH2XYZ\r\nNimi: M\xE4kinen\r\nKunta: 206 \xC4\xE4nekoski\r\n",
       own_encoding::cp437, 2},
      {"Latin-1 on an empty line's next, CR", "# \r\rOsoite: Ky\xF6sti\r", own_encoding::cp437, 3},
  };
  for (const encoding_case& c : cases) {
    own_station station = loaded(c.file);
    EXPECT_EQ(station.encoding, c.encoding) << c.what;
    EXPECT_EQ(station.unreadable_line, c.unreadable_line) << c.what;
  }
}

// The field plain affects the result only where the file has content and all of it is ASCII.
struct written_case {
  const char* what;
  std::string file;
  own_encoding plain;  // what the terminal would have an ASCII file written in
  std::string written;
};

// The file's own line ends are kept, and a new file gets CR LF. A missing Nimi line goes in by
// keyword order, after Tunnus or before Osoite, whereas an empty file gets all five lines, blank
// values included.
TEST(OwnStationCodeset, AnAsciiFileIsWrittenInTheTerminalsCodesetANewOneInCodePage437) {
  const written_case cases[] = {
      {"ASCII, UTF-8 terminal", "Tunnus: OH2XYZ\n", own_encoding::utf8,
       "Tunnus: OH2XYZ\nNimi: M\xC3\xA4ki\n"},
      {"ASCII, another terminal", "Tunnus: OH2XYZ\n", own_encoding::cp437,
       "Tunnus: OH2XYZ\nNimi: M\x84ki\n"},
      {"code page 437 stays so on a UTF-8 terminal", "Osoite: T\x94\x94l\x94\n", own_encoding::utf8,
       "Nimi: M\x84ki\nOsoite: T\x94\x94l\x94\n"},
      {"UTF-8 stays so elsewhere", "Osoite: T\xC3\xB6\r\n", own_encoding::cp437,
       "Nimi: M\xC3\xA4ki\r\nOsoite: T\xC3\xB6\r\n"},
      {"none yet, UTF-8 terminal: the program's own file", "", own_encoding::utf8,
       "Tunnus: \r\nNimi: M\x84ki\r\nOsoite: \r\nPostitoimipaikka: \r\nKunta: \r\n"},
      {"none yet, another terminal", "", own_encoding::cp437,
       "Tunnus: \r\nNimi: M\x84ki\r\nOsoite: \r\nPostitoimipaikka: \r\nKunta: \r\n"},
  };
  for (const written_case& c : cases) {
    own_station station = loaded(c.file);
    own_station changed = station;
    // The name is held in code page 437 whatever the file is in; writing to a UTF-8 file turns
    // 0x84 into C3 A4.
    copy_bounded(changed.texts[OWN_NAME], OWN_TEXT_CAPACITY, "M\x84ki");
    char text[OWN_TEXT_MAX];
    size_t length = own_station_text(station, changed, text, sizeof text, c.plain);
    EXPECT_EQ(std::string(text, length), c.written) << c.what;
  }
}

}  // namespace

namespace {

// Lokit: the paths as the file's bytes, split at ';', blanks around each left out; the text the
// form shows in code page 437.
TEST(OwnStationLogs, TheLogsLineGivesItsPathsAsTheFileHasThem) {
  // A nullptr in shown leaves the form's text unchecked. The paths are compared all the same, so
  // the 104-byte path must come back whole.
  struct logs_case {
    const char* what;
    std::string file;
    const char* shown;
    std::vector<std::string> paths;
  };
  const logs_case cases[] = {
      {"two, in the platform's form",
       "Tunnus: OH2XYZ\r\nLokit: C:\\Loki\\oh2xyz.adi; lotw.adi\r\n",
       "C:\\Loki\\oh2xyz.adi; lotw.adi",
       {"C:\\Loki\\oh2xyz.adi", "lotw.adi"}},
      {"empty parts and blanks",
       "Lokit:  a.adi ;; ; b c.adi ;\n",
       "a.adi ;; ; b c.adi ;",
       {"a.adi", "b c.adi"}},
      {"a UTF-8 path is opened as UTF-8 and shown in code page 437",
       "Lokit: /home/p\xC3\xA4ivi/loki.adi\n",
       "/home/p\x84ivi/loki.adi",
       {"/home/p\xC3\xA4ivi/loki.adi"}},
      {"longer than the line editor gives",
       "Lokit: " + std::string(100, 'a') + ".adi\n",
       nullptr,
       {std::string(100, 'a') + ".adi"}},
      {"no such line", "Lokitiedostot: x.adi\nKunta: 206\n", "", {}},
  };
  for (const logs_case& c : cases) {
    own_station station = loaded(c.file);
    if (c.shown != nullptr) {
      EXPECT_STREQ(station.logs, c.shown) << c.what;
    }
    char paths[OWN_LOGS_MAX][OWN_LOGS_CAPACITY];
    int count = own_log_paths(station, paths, OWN_LOGS_MAX);
    // Only the first count rows hold paths; comparing whole vectors checks their number and order
    // together.
    std::vector<std::string> got(paths, paths + count);
    EXPECT_EQ(got, c.paths) << c.what;
  }
}

// The cleared station stands for having no file yet, so the five usual lines are written even when
// blank.
TEST(OwnStationLogs, ANewFileHasALogsLineOnlyWhereLogsAreGiven) {
  own_station none;
  clear_own_station(none);
  own_station changed = none;
  copy_bounded(changed.texts[OWN_CALL], OWN_TEXT_CAPACITY, "OH2XYZ");
  char text[OWN_TEXT_MAX];
  size_t length = own_station_text(none, changed, text, sizeof text);
  EXPECT_EQ(std::string(text, length),
            "Tunnus: OH2XYZ\r\nNimi: \r\nOsoite: \r\nPostitoimipaikka: \r\nKunta: \r\n");
  // The same changed station is used again, so the call sign stays and the logs are the only
  // difference; their line comes last.
  copy_bounded(changed.logs, sizeof changed.logs, "a.adi; b.adi");
  length = own_station_text(none, changed, text, sizeof text);
  EXPECT_EQ(std::string(text, length),
            "Tunnus: OH2XYZ\r\nNimi: \r\nOsoite: \r\nPostitoimipaikka: \r\nKunta: \r\n"
            "Lokit: a.adi; b.adi\r\n");
}

}  // namespace
