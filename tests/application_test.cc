/*
 * Builds small registers, certificates and logs from strings and compares the printed application
 * with text put together by the helpers at the top. Those helpers repeat the column widths and
 * page headings of the report, so a change of its layout has to be made in them as well. The
 * fixture loads its data in a fixed order: register, certificates, log, applicant. The later tests
 * cover the applicant's own file: reading it in two encodings, writing it back with one value
 * changed, and the form of a call.
 */
#include "report/application.h"

#include <gtest/gtest.h>

#include <string>

#include "data/own_station.h"
#include "log/log_book.h"
#include "support.h"
#include "text/ascii.h"

namespace {

// Width is counted in bytes, which are columns here because the texts are code page 437: the \x84
// of "P\x84iv\x84ys" is one of both. The text must not be longer than width, or the count given to
// repeat is negative.
std::string padded(const std::string& text, int width) {
  return text + repeat(' ', width - static_cast<int>(text.size()));
}

std::string labelled(const std::string& label, const std::string& value) {
  return padded(label, 18) + value + "\r\n";
}

// A contact line: municipality, call, date, time, band, mode, confirmation, own municipality.
std::string contact(const std::string& municipality, const std::string& call,
                    const std::string& date, const std::string& time, const std::string& band,
                    const std::string& mode, const std::string& confirmed,
                    const std::string& own = "") {
  // Each column is followed by one blank, so the heading pads its titles one wider: 23 + 1 for the
  // municipality, 11 + 1 for the call. The confirmation is padded only when an own municipality
  // follows, so lines without one end right after it.
  return padded(municipality, 23) + " " + padded(call, 11) + " " + padded(date, 10) + " " +
         padded(time, 5) + " " + padded(band, 5) + " " + padded(mode, 10) + " " +
         (own.empty() ? confirmed : padded(confirmed, 6) + own) + "\r\n";
}

// The heading begins with a blank line. Tests that expect it at the top of a page, where the blank
// line is missing, cut those two bytes off with substr(2).
std::string heading(bool own) {
  return "\r\n" + padded("Kunta", 24) + padded("Tunnus", 12) + padded("P\x84iv\x84ys", 11) +
         padded("UTC", 6) + padded("Bandi", 6) + padded("L\x84hetelaji", 11) +
         (own ? "Vahv. Oma" : "Vahv.") + "\r\n";
}

// The form feed belongs to the page that it begins, so the first page has none. The title starts
// after 5 blanks and takes 66 columns, which puts the page number at the same place on each page.
std::string page_heading(const std::string& title, int page, bool continued = false) {
  std::string text = title + (continued ? " (jatkuu)" : "");
  return (page > 1 ? "\f" : "") + std::string(5, ' ') + padded(text, 66) + "sivu " +
         std::to_string(page) + "\r\n\r\n";
}

// The words in checked name the kinds of confirmation to be inspected, so they vary with the
// contacts listed. The closing form feed ends the last page.
std::string signatures(const std::string& checked) {
  return "\r\nVakuutan, ett\x84 yll\x84 luetellut yhteydet on pidetty todisteen s\x84\x84nt\x94jen "
         "mukaisesti\r\n"
         "ja ett\x84 niiden " +
         checked + " ovat tarkastettavissa.\r\n\r\nP\x84iv\x84ys " + repeat('_', 20) +
         "   Allekirjoitus " + repeat('_', 32) + "\r\n\r\nTarkastaneet:\r\n\r\n" + repeat('_', 32) +
         "   " + repeat('_', 32) + "\r\n\f";
}

const std::string ANY = "Mik\x84 tahansa";

// Holds one register, two certificates, a log and an applicant for the tests below. Certificate 0
// is OHCA, with minimums for OH1, OH2 and the total; certificate 1 is Revontuli, limited by date,
// band and propagation.
class Application : public ::testing::Test {
 protected:
  void SetUp() override {
    // The register comes first because the certificates and the applicant's slot are looked up in
    // it. 150>189 makes 150 a former number of Turku, so a card that gives 150 counts for 189.
    registry = register_of(
        "101Aura\r\n102Eura\r\n150>189Vanha\r\n189Turku\r\n206Helsinki\r\n207Espoo\r\n");
    set = certificates_of(
        "Todiste OHCA\r\nOH1 Kaikki\r\nOH2 1\r\nYht. 3\r\n"
        "Todiste Revontuli\r\nYhteydet alkaen 1.1.2020\r\nTy\x94skentelyluokka: Perusluokka\r\n"
        "Taajuusalue \xF2 144 MHz\r\nOH2 2\r\n",
        registry);
    // Each contact tests one rule: two calls compete for 101, one gives the former number 150 and
    // was made from 207, one is of 2019, and the last has no confirmation and must not be listed.
    read(
        "<CALL:5>OH1BB<QSO_DATE:8>20240110<BAND:3>20m<MODE:2>CW<STATE:3>101<QSL_RCVD:1>Y"
        "<MY_STATE:3>206<EOR>"
        "<CALL:5>OH1AA<QSO_DATE:8>20240105<BAND:3>40m<MODE:3>SSB<STATE:3>101<QSL_RCVD:1>Y"
        "<MY_STATE:3>206<EOR>"
        "<CALL:5>OH1CC<QSO_DATE:8>20240107<BAND:3>80m<MODE:3>SSB<STATE:3>150<QSL_RCVD:1>Y"
        "<MY_STATE:3>207<EOR>"
        "<CALL:5>OH2ZZ<QSO_DATE:8>20240108<BAND:2>2m<MODE:3>SSB<STATE:3>206<PROP_MODE:3>AUR"
        "<QSL_RCVD:1>Y<MY_STATE:3>206<EOR>"
        "<CALL:5>OH2AB<QSO_DATE:8>20240109<BAND:4>70cm<MODE:2>CW<STATE:3>207<PROP_MODE:3>AUE"
        "<LOTW_QSL_RCVD:1>Y<MY_STATE:3>206<EOR>"
        "<CALL:5>OH2AC<QSO_DATE:8>20191231<BAND:2>2m<MODE:3>SSB<STATE:3>206<PROP_MODE:3>AUR"
        "<QSL_RCVD:1>Y<MY_STATE:3>206<EOR>"
        "<CALL:5>OH1DD<QSO_DATE:8>20240111<BAND:3>20m<MODE:2>CW<STATE:3>102<MY_STATE:3>206<EOR>");
    who = applicant{"OH2XYZ", "Matti Meik\x84l\x84inen", "Esimerkkitie 1", "00100 Helsinki",
                    current_slot_of_number(registry, 206)};
  }
  void read(const std::string& log, const std::string& lotw = "") {
    // The time given is noon UTC of that day, later than every contact in the logs.
    clear_log_book(book, 1735732800);  // 1.1.2025
    // The log is read before the LoTW report. An empty text is skipped, so a test without a report
    // reads one file only. The address of the string tells which of the two is at hand and so
    // which file name goes with it.
    for (const std::string* file : {&log, &lotw}) {
      if (!file->empty()) {
        FILE* in = stream_of(*file);
        read_log(book, registry, in, file == &log ? "LOKI.ADI" : "LOTW.ADI");
        fclose(in);
      }
    }
    // The book is finished once, after both files, since a report can confirm contacts of the log.
    finish_log_book(book);
  }
  std::string application(int certificate) {
    return written_by([&](FILE* out) {
      print_application(out, book, registry, set.certificates[certificate], who, tables);
    });
  }
  std::string applicant_lines(const std::string& certificate) {
    return page_heading("TODISTEHAKEMUS OH2XYZ " + certificate, 1) + labelled("Tunnus", "OH2XYZ") +
           labelled("Nimi", "Matti Meik\x84l\x84inen") + labelled("Osoite", "Esimerkkitie 1") +
           labelled("Postitoimipaikka", "00100 Helsinki") +
           labelled("Oma kunta", "206 Helsinki, OH2");
  }

  municipality_register registry{};
  certificate_set set{};
  log_book book;
  progress_tables tables{};
  applicant who{};
};

// OH1 requires "Kaikki", all of its municipalities: 101, 102 and 189 make 3, as the former number
// 150 is not counted beside 189.
TEST_F(Application, AMunicipalityCertificateDistrictByDistrict) {
  // Aura's earliest confirmed contact is OH1AA's, Turku counts by its former number (Vanha,
  // as the card gives it) and was worked from Espoo, Helsinki's earliest is of 2019; Eura is
  // worked only. Within a district the lines go by call; with two own municipalities each line
  // names its own. The logs give no times.
  std::string expected = applicant_lines("OHCA") + "\r\n" + labelled("Todiste", "OHCA") +
                         labelled("Yhteydet alkaen", "mist\x84 tahansa p\x84iv\x84st\x84") +
                         labelled("Ty\x94skentelyluokka", ANY) + labelled("L\x84hetelaji", ANY) +
                         labelled("Taajuusalue", ANY) + labelled("Oma OH-piiri", "OH2") +
                         labelled("Yhteydet pidetty", "kunnista 206 Helsinki, 207 Espoo") +
                         heading(true);
  expected += "\r\nOH0\r\nOH0: 0 kuntaa, vaaditaan 0\r\n";
  expected += "\r\nOH1\r\n" +
              contact("101 Aura", "OH1AA", "5.1.2024", "?", "40m", "SSB", "QSL", "206") +
              "150 Vanha > 189 Turku\r\n" +
              contact("", "OH1CC", "7.1.2024", "?", "80m", "SSB", "QSL", "207") +
              "OH1: 2 kuntaa, vaaditaan 3\r\n";
  // The lines go by call, so Espoo's OH2AB stands before Helsinki's OH2AC although 206 is the
  // lower number. OH2ZZ is missing because it is a later contact with Helsinki.
  expected += "\r\nOH2\r\n" +
              contact("207 Espoo", "OH2AB", "9.1.2024", "?", "70cm", "CW", "LoTW", "206") +
              contact("206 Helsinki", "OH2AC", "31.12.2019", "?", "2m", "SSB", "QSL", "206") +
              "OH2: 2 kuntaa, vaaditaan 1\r\n";
  // Districts without municipalities in the register are printed all the same, each with its zero
  // sum.
  for (int district = 3; district <= 9; district++) {
    std::string oh = "OH" + std::to_string(district);
    expected += "\r\n" + oh + "\r\n" + oh + ": 0 kuntaa, vaaditaan 0\r\n";
  }
  // The total is 2 from OH1 and 2 from OH2, against the 3 of the line "Yht. 3". Both kinds of
  // confirmation are named because OH2AB has LoTW and the others have cards.
  expected += "\r\nYht.: 4 kuntaa, vaaditaan 3\r\n" + signatures("QSL-kortit ja LoTW-vahvistukset");
  EXPECT_EQ(application(0), expected);
}

// Only three contacts carry a PROP_MODE of AUR or AUE, so the OH1 ones drop out. AUE counts as
// aurora too and is printed as AUR. Without OH2AC, one day too early, OH2ZZ becomes Helsinki's
// contact.
TEST_F(Application, AnAuroraCertificateInOneList) {
  // The 2019 contact is before the certificate's date; the other two reach the OH2 minimum,
  // Helsinki's as the one contact allowed from the own municipality itself, listed last. A
  // certificate of one class has no class line; its operating class is a rule of its own, and
  // so is the aurora that each contact is marked as made by.
  std::string expected =
      applicant_lines("Revontuli") + "\r\n" + labelled("Todiste", "Revontuli") +
      labelled("Yhteydet alkaen", "1.1.2020") + labelled("Ty\x94skentelyluokka", "Perusluokka") +
      labelled("L\x84hetelaji", ANY) + labelled("Taajuusalue", "\xF2 144 MHz") +
      labelled("Eteneminen", "revontulien kautta (AUR)") + labelled("Oma OH-piiri", "OH2") +
      labelled("Yhteydet pidetty", "kunnasta 206 Helsinki") + heading(false) + "\r\n" +
      contact("207 Espoo", "OH2AB", "9.1.2024", "?", "70cm", "CW AUR", "LoTW") +
      contact("206 Helsinki", "OH2ZZ", "8.1.2024", "?", "2m", "SSB AUR", "QSL") +
      "    (oma kunta)\r\n" + "\r\nYht.: 2 kuntaa, vaaditaan 2 (OH2)\r\n" +
      signatures("QSL-kortit ja LoTW-vahvistukset");
  EXPECT_EQ(application(1), expected);
}

TEST_F(Application, EachContactSaysHowItIsConfirmed) {
  // The <EOR> is left off so that each case can add its confirmation fields before closing the
  // record.
  const std::string contact_of_2024 =
      "<CALL:5>OH2AB<QSO_DATE:8>20240109<TIME_ON:4>1200<BAND:3>20m<MODE:2>CW<STATE:3>207"
      "<MY_STATE:3>206";
  struct confirmation_case {
    const char* what;
    std::string log;
    std::string lotw;
    const char* column;
    const char* checked;
  };
  // The report in the last case writes the band as 20M and gives no time, yet it must be matched
  // with the contact at 12.00 on 20m in the log.
  const confirmation_case cases[] = {
      {"a card", contact_of_2024 + "<QSL_RCVD:1>Y<EOR>", "", "QSL", "QSL-kortit"},
      {"a card by its date", contact_of_2024 + "<QSLRDATE:8>20240201<EOR>", "", "QSL",
       "QSL-kortit"},
      {"LoTW in the log", contact_of_2024 + "<LOTW_QSL_RCVD:1>V<EOR>", "", "LoTW",
       "LoTW-vahvistukset"},
      {"a LoTW report", contact_of_2024 + "<EOR>",
       "<CALL:5>OH2AB<QSO_DATE:8>20240109<BAND:3>20M<QSL_RCVD:1>Y<EOR>", "LoTW",
       "LoTW-vahvistukset"},
  };
  for (const confirmation_case& c : cases) {
    // Reading clears the book first, so a confirmation from one case cannot carry over into the
    // next.
    read(c.log, c.lotw);
    std::string text = application(0);
    EXPECT_NE(text.find(contact("207 Espoo", "OH2AB", "9.1.2024", "12.00", "20m", "CW", c.column)),
              std::string::npos)
        << c.what << "\n"
        << text;
    // With a single kind of confirmation the declaration names that kind alone, without "ja".
    EXPECT_NE(text.find(std::string("ja ett\x84 niiden ") + c.checked + " ovat"), std::string::npos)
        << c.what;
  }
}

struct made_from_case {
  const char* what;
  std::string log;
  int own;  // the applicant's own municipality (OMAT.TXT), -1 for none
  std::string lines;
};

TEST_F(Application, SaysWhichOwnMunicipalitiesTheContactsWereMadeFrom) {
  // A contact to Aura made from `from` (a MY_STATE), or from the station's own municipality.
  auto to_aura = [](const char* call, const std::string& from) {
    // The last letter of the call picks the municipality worked: OH1AA gives 101, OH1AB gives 102.
    // Two contacts with the same one would leave a single line and a single place of origin. The
    // tag's length is fixed, so the call must have five characters.
    return "<CALL:5>" + std::string(call) + "<QSO_DATE:8>20240105<BAND:3>20m<MODE:2>CW<STATE:3>" +
           (call[4] == 'A' ? "101" : "102") + "<QSL_RCVD:1>Y" +
           (from.empty() ? "" : "<MY_STATE:3>" + from) + "<EOR>";
  };
  // The label is padded here instead of by labelled because a case may need a second line,
  // indented by the same 18 columns.
  const std::string from = padded("Yhteydet pidetty", 18);
  const made_from_case cases[] = {
      {"the applicant's own", to_aura("OH1AA", "206"), 206, from + "kunnasta 206 Helsinki\r\n"},
      {"another one than the applicant's", to_aura("OH1AA", "206"), 189,
       from + "kunnasta 206 Helsinki\r\n" + padded("", 18) +
           "(ei hakijan omasta kunnasta 189 Turku)\r\n"},
      {"two, the applicant's among them", to_aura("OH1AA", "207") + to_aura("OH1AB", "206"), 206,
       from + "kunnista 206 Helsinki, 207 Espoo\r\n"},
      {"the applicant's not known", to_aura("OH1AA", "207"), -1, from + "kunnasta 207 Espoo\r\n"},
  };
  for (const made_from_case& c : cases) {
    read(c.log);
    // The applicant is shared by the passes, so the slot is set in each one; -1 stands for a
    // municipality that is not known, and no remark about it is expected then.
    who.municipality_slot = c.own >= 0 ? current_slot_of_number(registry, c.own) : -1;
    std::string text = application(0);
    std::string district = labelled("Oma OH-piiri", "OH2");
    // The text searched for runs from the line before to the column heading after, so a missing or
    // an extra line between them fails the test.
    EXPECT_NE(text.find(district + c.lines + "\r\n" + padded("Kunta", 24)), std::string::npos)
        << c.what << "\n"
        << text;
  }
}

struct contact_line_case {
  const char* what;
  std::string fields;
  std::string lines;
};

TEST(ApplicationLines, TheTimeAndTheMunicipalityAsTheCardGivesThem) {
  // 160 became 150 and 150 became 189, so a card with 160 must be followed over two steps. 170 has
  // the same name as 189, which must not make the QTH "Turku" count as the former one.
  municipality_register registry =
      register_of("189Turku\r\n150>189Vanha\r\n160>150Vanhin\r\n170>189Turku\r\n");
  certificate_set set = certificates_of("Todiste OHCA\r\n", registry);
  auto line = [](const std::string& municipality, const std::string& time) {
    return contact(municipality, "OH1AA", "5.1.2024", time, "20m", "CW", "QSL");
  };
  // The time keeps hours and minutes and drops the seconds: 000059 becomes 00.00, not 00.01. A
  // former municipality is printed with its final successor, 160 > 189, without the step in
  // between.
  const contact_line_case cases[] = {
      {"the current municipality, no time", "<STATE:3>189", line("189 Turku", "?")},
      {"a time", "<STATE:3>189<TIME_ON:4>1405", line("189 Turku", "14.05")},
      {"a time with seconds", "<STATE:3>189<TIME_ON:6>000059", line("189 Turku", "00.00")},
      {"a former number", "<STATE:3>150", "150 Vanha > 189 Turku\r\n" + line("", "?")},
      {"a former one of a former one", "<STATE:3>160<TIME_ON:4>2359",
       "160 Vanhin > 189 Turku\r\n" + line("", "23.59")},
      {"a former name as the QTH", "<QTH:5>vanha", "150 Vanha > 189 Turku\r\n" + line("", "?")},
      {"a name that the current one has too", "<QTH:5>Turku", line("189 Turku", "?")},
  };
  for (const contact_line_case& c : cases) {
    // Each case gets a book of its own, so the sum for OH1 stays at one municipality.
    log_book book;
    clear_log_book(book, 1735732800);
    FILE* in = stream_of(
        "<CALL:5>OH1AA<QSO_DATE:8>20240105<BAND:3>20m<MODE:2>CW<QSL_RCVD:1>Y"
        "<MY_STATE:3>189" +
        c.fields + "<EOR>");
    read_log(book, registry, in, "LOKI.ADI");
    fclose(in);
    finish_log_book(book);
    progress_tables tables{};
    applicant who{"OH1ABC", "Nimi", "Osoite", "Toimipaikka", 0};
    std::string text = written_by([&](FILE* out) {
      print_application(out, book, registry, set.certificates[0], who, tables);
    });
    // The search spans the district's heading and its sum, so the lines of the case must be all
    // there is between them. The certificate sets no minimum, hence "vaaditaan 0", and a single
    // municipality is written "kunta".
    EXPECT_NE(text.find("\r\nOH1\r\n" + c.lines + "OH1: 1 kunta, vaaditaan 0\r\n"),
              std::string::npos)
        << c.what << "\n"
        << text;
  }
}

TEST(ApplicationPages, MoreContactsThanOnePageTakes) {
  // 90 municipalities in OH1, each confirmed: the list goes on over the pages.
  std::string ohcs;
  std::string log;
  for (int number = 100; number < 190; number++) {
    std::string digits = std::to_string(number);
    ohcs += digits + "Kunta" + digits + "\r\n";
    // The call holds the municipality's number, OH1 and three digits, which gives the six bytes
    // that the tag announces and a list sorted by number.
    log += "<CALL:6>OH1" + digits + "<QSO_DATE:8>20240101<BAND:3>20m<MODE:2>CW<STATE:3>" + digits +
           "<QSL_RCVD:1>Y<MY_STATE:3>100<EOR>";
  }
  municipality_register registry = register_of(ohcs);
  // The classes need 10, 50 and 90 municipalities. All 90 are confirmed, so the application is for
  // the highest, class I.
  certificate_set set =
      certificates_of("Todiste OHCA\r\nLuokka: III II I\r\nOH1: 10 50 90\r\n", registry);
  log_book book;
  clear_log_book(book, 1735732800);
  FILE* in = stream_of(log);
  read_log(book, registry, in, "LOKI.ADI");
  fclose(in);
  finish_log_book(book);
  progress_tables tables{};
  applicant who{"OH1ABC", "Nimi", "Osoite", "Toimipaikka", 0};
  std::string text = written_by(
      [&](FILE* out) { print_application(out, book, registry, set.certificates[0], who, tables); });
  const std::string title = "TODISTEHAKEMUS OH1ABC OHCA";
  // rfind with position 0 can match only at the very start, so this tests how the text begins.
  ASSERT_EQ(text.rfind(page_heading(title, 1), 0), 0u) << text;
  EXPECT_NE(text.find(labelled("Haettava luokka", "I")), std::string::npos);
  // The page that goes on with OH1 heads its columns and the district again.
  size_t second = text.find('\f');
  ASSERT_NE(second, std::string::npos);
  // The search starts at the form feed and must succeed right there: the heading of page 2 follows
  // it with nothing in between.
  EXPECT_EQ(text.find(page_heading(title, 2, true) + heading(false).substr(2) + "OH1 (jatkuu)\r\n",
                      second),
            second)
      << text.substr(second, 400);
  // Every page holds at most 64 lines; every municipality is listed once.
  int pages = 0;
  // Pages are cut at the form feeds. The text ends with one, so after the last page page_start
  // equals the size and the loop stops.
  for (size_t page_start = 0, end = 0; page_start < text.size(); page_start = end + 1) {
    end = text.find('\f', page_start);
    std::string page = text.substr(page_start, end - page_start);
    int lines = 0;
    for (size_t at = page.find("\r\n"); at != std::string::npos; at = page.find("\r\n", at + 2)) {
      lines++;
    }
    EXPECT_LE(lines, 64) << "page " << pages + 1;
    pages += page.empty() ? 0 : 1;
  }
  // 42 contacts on the first page, 48 on the second, which OH2 to OH4 fill; OH5 on the third.
  EXPECT_EQ(pages, 3);
  EXPECT_NE(text.find(page_heading(title, 3, true) + heading(false).substr(2) + "\r\nOH5\r\n"),
            std::string::npos);
  for (int number = 100; number < 190; number++) {
    // The blank at the end matters: 100 is also the municipality that the contacts were made from,
    // and in the lines above the list its name is followed by a comma or a line end, not by a
    // blank.
    std::string line = std::to_string(number) + " Kunta" + std::to_string(number) + " ";
    size_t at = text.find(line);
    EXPECT_NE(at, std::string::npos) << number;
    EXPECT_EQ(text.find(line, at + 1), std::string::npos) << number;
  }
}

struct own_file_case {
  const char* what;
  std::string file;
  const char* call;
  const char* post_office;
  int municipality;
};

TEST(OwnStation, ReadsTheKeywordLinesInBothEncodings) {
  // The number may have fewer than three digits and may be followed by a name, but 2060 is refused
  // as a whole and not cut to 206. A keyword that is missing leaves an empty text, and a
  // municipality that is missing or refused gives -1.
  const own_file_case cases[] = {
      {"code page 437",
       "Tunnus: OH2XYZ\r\nNimi: Matti Meik\x84l\x84inen\r\nOsoite: Tie 1\r\n"
       "Postitoimipaikka: 00100 Helsinki\r\nKunta: 206\r\n",
       "OH2XYZ", "00100 Helsinki", 206},
      {"UTF-8 with a byte-order mark, no colons, any case",
       "\xEF\xBB\xBFtunnus OH2XYZ\r\nPOSTITOIMIPAIKKA 02100 Espoo\r\nkunta 49\r\n", "OH2XYZ",
       "02100 Espoo", 49},
      {"a municipality that is no number", "Kunta: Helsinki\r\n", "", "", -1},
      {"a number with its name", "Kunta: 206 Helsinki\r\n", "", "", 206},
      {"four digits", "Kunta: 2060\r\n", "", "", -1},
      {"an empty file", "", "", "", -1},
  };
  for (const own_file_case& c : cases) {
    own_station station;
    FILE* in = stream_of(c.file);
    load_own_station(station, in);
    fclose(in);
    EXPECT_STREQ(station.texts[OWN_CALL], c.call) << c.what;
    EXPECT_STREQ(station.texts[OWN_POST_OFFICE], c.post_office) << c.what;
    EXPECT_EQ(station.municipality, c.municipality) << c.what;
  }
  own_station station{};
  FILE* in = stream_of("Nimi: Matti Meik\xC3\xA4l\xC3\xA4inen\n");
  load_own_station(station, in);
  fclose(in);
  // The name is kept in code page 437 whatever the file used: C3 A4 has become the single byte 84.
  EXPECT_STREQ(station.texts[OWN_NAME], "Matti Meik\x84l\x84inen");
}

TEST(OwnStation, WritesWhatItReads) {
  own_station none;
  clear_own_station(none);
  own_station station = none;
  copy_bounded(station.texts[OWN_CALL], OWN_TEXT_CAPACITY, "OH2XYZ");
  copy_bounded(station.texts[OWN_NAME], OWN_TEXT_CAPACITY, "Matti Meik\x84l\x84inen");
  station.municipality = 49;
  char text[512];
  // The first station is the one as loaded, the second the one as edited. Here the first is
  // cleared, so there are no lines to keep and all five keywords are written, empty ones included.
  size_t length = own_station_text(none, station, text, sizeof text);
  EXPECT_EQ(std::string(text, length),
            "Tunnus: OH2XYZ\r\nNimi: Matti Meik\x84l\x84inen\r\nOsoite: \r\n"
            "Postitoimipaikka: \r\nKunta: 049\r\n");
  own_station again;
  FILE* in = stream_of(std::string(text, length));
  load_own_station(again, in);
  fclose(in);
  // The number written as 049 must come back as 49: its leading zero does not make it octal.
  EXPECT_STREQ(again.texts[OWN_NAME], station.texts[OWN_NAME]);
  EXPECT_EQ(again.municipality, 49);
}

struct keep_case {
  const char* what;
  std::string file;
  int keyword;  // the value changed
  const char* value;
  std::string written;
};

TEST(OwnStation, WritesBackWhatItDoesNotEdit) {
  const std::string long_address = repeat('x', 90);
  // A new line goes where the order of the keywords puts it, so Osoite lands between Nimi and
  // Kunta. It takes the encoding and the line end of the file: \x94 is written as C3 B6 in a UTF-8
  // file, and a file with lone LF or CR keeps them. Kunta: 49 stays as it was, without the zero
  // that a newly written number gets.
  const keep_case cases[] = {
      {"other lines and a long value kept in their places, a new line after the one before",
       "# oma asema\r\nTunnus: OH2XYZ\r\nSahkoposti: a@b.fi\r\nOsoite: " + long_address +
           "\r\nKunta: 206 Helsinki\r\n",
       OWN_NAME, "Matti",
       "# oma asema\r\nTunnus: OH2XYZ\r\nNimi: Matti\r\nSahkoposti: a@b.fi\r\nOsoite: " +
           long_address + "\r\nKunta: 206 Helsinki\r\n"},
      {"UTF-8 with its mark and LF", "\xEF\xBB\xBFNimi: Meik\xC3\xA4l\xC3\xA4inen\nKunta: 49\n",
       OWN_ADDRESS, "T\x94\x94l\x94ntie 1",
       "\xEF\xBB\xBFNimi: Meik\xC3\xA4l\xC3\xA4inen\nOsoite: T\xC3\xB6\xC3\xB6l\xC3\xB6ntie 1\n"
       "Kunta: 49\n"},
      {"UTF-8 without the mark, a value changed in its place",
       "Nimi: Meik\xC3\xA4l\xC3\xA4inen\r\nKunta: 49\r\n", OWN_NAME, "M\x84ki",
       "Nimi: M\xC3\xA4ki\r\nKunta: 49\r\n"},
      {"code page 437 with CR", "Tunnus: OH2XYZ\rNimi: Meik\x84\r", OWN_MUNICIPALITY, "206",
       "Tunnus: OH2XYZ\rNimi: Meik\x84\rKunta: 206\r"},
      {"a first line for a value before all others", "Kunta: 206\r\n", OWN_CALL, "OH2XYZ",
       "Tunnus: OH2XYZ\r\nKunta: 206\r\n"},
      {"the last line without a line end, changed", "Tunnus: OH2XYZ\r\nNimi: Matti", OWN_NAME,
       "Pekka", "Tunnus: OH2XYZ\r\nNimi: Pekka"},
      {"the last line without a line end, a line after it", "Tunnus: OH2XYZ", OWN_MUNICIPALITY,
       "206", "Tunnus: OH2XYZ\r\nKunta: 206\r\n"},
      {"the later of two lines gives the value and is the one changed",
       "Nimi: Vanha\r\nNimi: Matti\r\n", OWN_NAME, "Pekka", "Nimi: Vanha\r\nNimi: Pekka\r\n"},
  };
  for (const keep_case& c : cases) {
    own_station station;
    FILE* in = stream_of(c.file);
    load_own_station(station, in);
    fclose(in);
    // The copy carries the loaded file's text along, and before any edit it has to compare as
    // unchanged.
    own_station changed = station;
    EXPECT_FALSE(own_station_changed(station, changed)) << c.what;
    // The municipality is kept as a number, not among the texts, so its value goes through the
    // parser instead of being copied.
    if (c.keyword == OWN_MUNICIPALITY) {
      changed.municipality = own_municipality_number(c.value);
    } else {
      copy_bounded(changed.texts[c.keyword], OWN_TEXT_CAPACITY, c.value);
    }
    EXPECT_TRUE(own_station_changed(station, changed)) << c.what;
    char text[OWN_TEXT_MAX];
    size_t length = own_station_text(station, changed, text, sizeof text);
    EXPECT_EQ(std::string(text, length), c.written) << c.what;
  }
}

TEST(OwnStation, TheCallInUpperCaseAndACallThatLooksLikeOne) {
  own_station station;
  FILE* in = stream_of("Tunnus: oh2xyz/p\r\n");
  load_own_station(station, in);
  fclose(in);
  EXPECT_STREQ(station.texts[OWN_CALL], "OH2XYZ/P");
  // A call needs a letter and a digit and may hold a slash; its case does not matter. The longest
  // one here has 15 characters.
  for (const char* call : {"OH2XYZ", "OH2XYZ/P", "OH/DL1ABC", "oh2x", "OH123456789ABCD"}) {
    EXPECT_TRUE(looks_like_call(call)) << call;
  }
  // Each of these breaks one rule: empty, no digit, no letter, a blank, a hyphen, a byte beyond
  // ASCII, and 16 characters.
  for (const char* call :
       {"", "OHXYZ", "2222", "OH2 XYZ", "OH2-XYZ", "OH2\xC4", "OH123456789ABCDE"}) {
    EXPECT_FALSE(looks_like_call(call)) << call;
  }
}

TEST(OwnStation, AFileLongerThanIsKeptIsKnownSo) {
  own_station station;
  // The 200 comment lines have 64 bytes each, so with the first line the file is 12816 bytes long.
  std::string file = "Tunnus: OH2XYZ\r\n" + repeat("# " + repeat('x', 60) + "\r\n", 200);
  FILE* in = stream_of(file);
  load_own_station(station, in);
  fclose(in);
  EXPECT_TRUE(station.too_long);
  // The values found in the part that was kept still count, even though the file is marked as too
  // long.
  EXPECT_STREQ(station.texts[OWN_CALL], "OH2XYZ");
}

}  // namespace
