/*
 * Compares the progress report, byte by byte in code page 437, with text built here from small
 * helpers. A test makes a register and certificates from text, reads one or more ADIF logs into a
 * log book, finishes the book and only then prints the report from it. The contacts are chosen so
 * that each count can be worked out by hand. Later tests cut one part out of the report, the
 * summary or the hunt list, and run many short logs through it. The last ones fill the log book
 * directly, to reach counts and sizes that a log would make tedious.
 */
#include "report/progress_report.h"

#include <gtest/gtest.h>

#include <string>

#include "console/output/report_collector.h"
#include "log/log_book.h"
#include "support.h"
#include "text/ascii.h"

namespace {

// The logs are judged against this fixed moment, not the real clock, so a contact dated 2099 stays
// in the future whenever the tests run.
const time_t NOW = 1735732800;  // 1.1.2025 12:00 UTC
const std::string MARGIN = "     ";
const std::string INDENT = repeat(' ', 16);  // 79 - (17 + 2 + 4 * 11)

// Pads on the right to a column's width: cell("Turku") is five letters and five spaces. The text
// must not be longer than the width, as nothing is cut.
std::string cell(const std::string& text, int width = 10) {
  return text + repeat(' ', width - static_cast<int>(text.size()));
}

// A table's edge: the indent, a corner, 17 columns for the label and four joined columns of 10,
// then the other corner. That is 16 + 1 + 17 + 4 * 11 + 1 = 79 columns. The line break stands in
// front, so a table follows whatever line was printed before it.
std::string border(char left, char join, char right) {
  std::string line = "\r\n" + INDENT + left + repeat('\xCD', 17);
  for (int i = 0; i < 4; i++) {
    line += join + repeat('\xCD', 10);
  }
  line.back() = '\xCD';
  return line + right;
}

// Has the same widths as border, with double outer lines and single inner ones. The numbers are
// passed with their leading spaces, as in "  3", because cell only pads on the right.
std::string row(const std::string& label, const std::string& required, const std::string& worked,
                const std::string& confirmed, const std::string& missing) {
  return "\r\n" + INDENT + "\xBA" + cell(label, 17) + "\xB3" + cell(required) + "\xB3" +
         cell(worked) + "\xB3" + cell(confirmed) + "\xB3" + cell(missing) + "\xBA";
}

std::string table_top() {
  return border('\xC9', '\xD1', '\xBB') + row("", "Vaaditaan", "Workittu", "Kuitattu", "Puuttuu") +
         row("", "", "", "", "");
}

// The bottom edge has no line break of its own at its end, so the first CR LF ends it and the
// second leaves an empty line; hunt_list_of finds the table's end by this sequence.
std::string table_bottom() {
  return border('\xC8', '\xCF', '\xBC') + "\r\n\r\n";
}

TEST(ProgressReport, ADozenContactsByHand) {
  // 150 is a former number that leads to 189, so a contact with 150 has to count for Turku.
  municipality_register registry =
      register_of("101Aura\r\n102Eura\r\n150>189Vanha\r\n189Turku\r\n206Helsinki\r\n207Espoo\r\n");
  // OHCA wants all three municipalities of OH1, one of OH2 and three in all. Revontuli wants two
  // of OH2 on 144 MHz or above.
  certificate_set set = certificates_of(
      "Todiste OHCA\r\nOH1 Kaikki\r\nOH2 1\r\nYht. 3\r\n"
      "Todiste Revontuli\r\nTaajuusalue \xF2 144 MHz\r\nOH2 2\r\n",
      registry);
  // Thirteen records. The fifth has neither STATE nor MY_STATE and only confirms the fourth, the
  // same call, day and band written in capitals. The ninth is not Finnish, the tenth is made from
  // OH1, and the twelfth goes through a repeater. The eleventh has a length that is no number, and
  // the last breaks off without an end mark.
  const std::string log =
      "Sample log<EOH>\r\n"
      "<CALL:5>OH1AA<QSO_DATE:8>20240105<BAND:3>20m<MODE:2>CW<STATE:3>101<QSL_RCVD:1>Y"
      "<MY_STATE:3>206<EOR>\r\n"
      "<CALL:5>OH1AB<QSO_DATE:8>20240106<BAND:3>40m<MODE:3>SSB<STATE:3>150<MY_STATE:3>206<EOR>\r\n"
      "<CALL:5>OH2AC<QSO_DATE:8>20240107<BAND:2>2m<MODE:3>SSB<STATE:3>207<PROP_MODE:3>AUR"
      "<QSL_RCVD:1>Y<MY_STATE:3>206<EOR>\r\n"
      "<CALL:5>OH2AD<QSO_DATE:8>20240108<BAND:4>70cm<MODE:3>SSB<QTH:8>Helsinki"
      "<PROP_MODE:3>AUR<MY_STATE:3>206<EOR>\r\n"
      "<CALL:5>OH2AD<QSO_DATE:8>20240108<BAND:4>70CM<DXCC:3>224<LOTW_QSL_RCVD:1>Y<EOR>\r\n"
      "<CALL:5>OH5XX<QSO_DATE:8>20240110<BAND:3>20m<MODE:2>CW<EOR>\r\n"
      "<CALL:5>OH5XX<QSO_DATE:8>20240111<BAND:3>20m<MODE:2>CW<EOR>\r\n"
      "<CALL:5>OH6YY<QSO_DATE:8>20240112<STATE:3>999<EOR>\r\n"
      "<CALL:6>DL1ABC<QSO_DATE:8>20240113<DXCC:3>230<EOR>\r\n"
      "<CALL:5>OH1AE<QSO_DATE:8>20240114<BAND:3>20m<STATE:3>102<QSL_RCVD:1>Y<MY_STATE:3>189"
      "<EOR>\r\n"
      "<CALL:5>OH1AF<QSO_DATE:8>20240115<MODE:x>CW<STATE:3>189<QSL_RCVD:1>Y<EOR>\r\n"
      "<CALL:5>OH1AG<QSO_DATE:8>20240116<BAND:3>20m<STATE:3>102<PROP_MODE:3>RPT<QSL_RCVD:1>Y"
      "<MY_STATE:3>206<EOR>\r\n"
      "<CALL:5>OH1AH";
  log_book book;
  clear_log_book(book, NOW);
  FILE* in = stream_of(log);
  // The thirteen records less the two broken ones.
  EXPECT_EQ(read_log(book, registry, in, "LOKI.ADI"), 11);
  fclose(in);
  finish_log_book(book);
  // Records 1, 2, 3, 4, 10 and 12 name a municipality that the register knows. A repeater contact
  // is identified too, although no certificate counts it.
  EXPECT_EQ(book.files[0].identified, 6);

  // The summary first: OHCA lacks Eura and Turku of OH1, Turku worked; the aurora
  // certificate reached.
  std::string expected =
      "WORKKIMISTIEDOT\r\n\r\n"
      "OHCA: ei viel\x84 saavutettu; puuttuu 2 kuntaa, kuittaamatta 1\r\n"
      "Revontuli: saavutettu\r\n\r\n"
      "Loki LOKI.ADI\r\n"
      "Yhteyksi\x84 11, joista Suomeen 10; kunta tiedossa 6\r\n"
      "Viimeisin yhteys 16.1.2024\r\n"
      "\r\nYhteyksi\x84 Suomeen ilman kuntaa 2; tunnukset ja yhteyksien m\x84\x84r\x84t:\r\n" +
      MARGIN + cell("OH5XX (2)", 23) +
      "\r\n"
      "Anna kunnat valinnalla M tai lokiohjelmassa (STATE).\r\n"
      "\r\n1 yhteys kuntanumeroon, jolle kuntaluettelossa ei ole nykyist\x84 kuntaa:\r\n" +
      MARGIN + "999 (1): OH6YY 12.1.2024\r\n" +
      "N\x84it\x84 yhteyksi\x84 ei lasketa: korjaa numerot lokiohjelmassa.\r\n"
      "\r\nVirheellisi\x84 tietueita 2\r\n" +
      MARGIN + "LOKI.ADI, tietue 11: OH1AF\r\n" + MARGIN + "LOKI.ADI, tietue 13: OH1AH\r\n";
  // The municipality certificate: from OH2 Aura, Espoo and Helsinki (by its LoTW
  // confirmation) confirmed, Turku worked by its former number; Eura only from OH1, and once
  // through a repeater, which does not count.
  expected +=
      "\r\nTodiste OHCA\r\nOma OH-piiri OH2\r\n"
      "Muista omista OH-piireist\x84: OH1 1 yhteys, ei viel\x84 saavutettu\r\n" +
      table_top() + row("OH0", "  0", "  0", "  0", "  0") +
      row("OH1", "  3", "  2", "  1", "  2") + row("OH2", "  1", "  2", "  2", "  0");
  // Districts without municipalities and without requirements still get their rows in this
  // certificate, whose table also has a total.
  for (int district = 3; district <= 9; district++) {
    expected += row("OH" + std::to_string(district), "  0", "  0", "  0", "  0");
  }
  // The total has 3 confirmed of the 3 required, so nothing is missing there, yet OH1 still lacks
  // two of its own: both conditions must hold before the certificate is reached. Turku is worked
  // and goes to the list to confirm, while Eura, worked only from OH1 and through the repeater,
  // stays among the unworked.
  expected += row("Yht.", "  3", "  4", "  3", "  0") + table_bottom() +
              "Ei viel\x84 saavutettu\r\n"
              "\r\nTodisteesta puuttuu:\r\n" +
              MARGIN + "OH1: viel\x84 2 kuntaa\r\n" +
              "\r\nKuittaa n\x84m\x84 (workittu, kuittausta ei viel\x84 ole; ajat UTC):\r\n\r\n" +
              MARGIN + "OH1\r\n\r\n" + MARGIN + cell("189 Turku", 23) +
              "  OH1AB 6.1.2024 40m SSB\r\n" + "\r\nWorkkimatta:\r\n\r\n" + MARGIN + "OH1\r\n\r\n" +
              MARGIN + cell("102 Eura", 23) + "  \r\n\f";
  // The aurora certificate: the two aurora contacts on 2 m and 70 cm from OH2, Helsinki's
  // the one allowed from the own municipality itself.
  expected += "\r\nTodiste Revontuli\r\nOma OH-piiri OH2\r\n" + table_top() +
              row("OH2", "  2", "  2", "  2", "  0") + table_bottom() + "Saavutettu\r\n\f";

  progress_tables tables;
  std::string report =
      written_by([&](FILE* out) { print_progress_report(out, book, registry, set, tables); });
  EXPECT_EQ(report, expected);
}

TEST(ProgressReport, NamesWhatTheLogsHoldThatCannotBeCounted) {
  municipality_register registry = register_of("101Aura\r\n206Helsinki\r\n");
  certificate_set set = certificates_of("Todiste OHCA\r\n", registry);
  // The first two records are the same contact twice. 091 is not in the register, HKI is no
  // municipality number, the QTH "Espoo, KP20a" names no municipality of this register, and the
  // last date lies after NOW.
  const std::string own =
      "<CALL:5>OH1AA<QSO_DATE:8>20240105<TIME_ON:4>1200<BAND:3>20m<MODE:2>CW<STATE:3>101"
      "<MY_STATE:3>206<EOR>"
      "<CALL:5>OH1AA<QSO_DATE:8>20240105<TIME_ON:4>1200<BAND:3>20m<MODE:2>CW<STATE:3>101"
      "<MY_STATE:3>206<EOR>"
      "<CALL:5>OH2AB<QSO_DATE:8>20240106<BAND:3>20m<STATE:3>091<EOR>"
      "<CALL:5>OH2AC<QSO_DATE:8>20240107<BAND:3>20m<STATE:3>206<MY_STATE:3>HKI<EOR>"
      "<CALL:6>OH2ABC<QSO_DATE:8>20240108<BAND:3>20m<QTH:12>Espoo, KP20a<EOR>"
      "<CALL:5>OH2AE<QSO_DATE:8>20990108<BAND:3>20m<STATE:3>206<EOR>";
  // Has no time, no municipality and a band in capitals, and still must be matched to OH1AA of the
  // other log. It then counts as a confirmation and not as a fifth contact.
  const std::string lotw = "<CALL:5>OH1AA<QSO_DATE:8>20240105<BAND:3>20M<LOTW_QSL_RCVD:1>Y<EOR>";
  log_book book;
  clear_log_book(book, NOW);
  for (const std::string& log : {own, lotw}) {
    FILE* in = stream_of(log);
    read_log(book, registry, in, log == own ? "LOKI.ADI" : "LOTW.ADI");
    fclose(in);
  }
  // Called after both logs are read, because copies and confirmations are found across logs.
  finish_log_book(book);
  // Of the six records in the first log one is a copy and one has a bad date, which leaves 4
  // contacts: two with a municipality, one without and one with an unknown number. The certificate
  // asks for nothing, so it counts as reached at once.
  const std::string expected =
      "WORKKIMISTIEDOT\r\n\r\n"
      "OHCA: saavutettu\r\n\r\n"
      "Loki LOKI.ADI\r\n"
      "Loki LOTW.ADI\r\n"
      "Yhteyksi\x84 4, joista Suomeen 4; kunta tiedossa 2\r\n"
      "Viimeisin yhteys 8.1.2024\r\n"
      "Vahvistuksia muista lokeista 1\r\n"
      "Sama yhteys lokeissa useammin kuin kerran: 1 (laskettu kerran)\r\n"
      "\r\nYhteyksi\x84 Suomeen ilman kuntaa 1; tunnukset ja yhteyksien m\x84\x84r\x84t:\r\n" +
      MARGIN + "OH2ABC (1) QTH Espoo, KP20a\r\n" +
      "Anna kunnat valinnalla M tai lokiohjelmassa (STATE).\r\n"
      "\r\n1 yhteys kuntanumeroon, jolle kuntaluettelossa ei ole nykyist\x84 kuntaa:\r\n" +
      MARGIN + "091 (1): OH2AB 6.1.2024\r\n" +
      "Numerot n\x84ytt\x84v\x84t Tilastokeskuksen kuntanumeroilta; kuntaluettelon numerot ovat\r\n"
      "ADIF-standardin: korjaa ne lokiohjelmassa ADIF-numeroiksi.\r\n"
      "\r\nOma kunta ei tiedossa 1 yhteydess\x84: HKI (1)\r\n"
      "Niit\x84 ei lasketa mihink\x84\x84n piiriin: korjaa MY_STATE lokiohjelmassa\r\n"
      "kuntanumeroksi.\r\n"
      "\r\n1 yhteys, jonka p\x84iv\x84ys ei kelpaa:\r\n" +
      MARGIN + cell("OH2AE 20990108", 23) + "\r\n" +
      "Niit\x84 ei lasketa: korjaa p\x84iv\x84ys lokiohjelmassa (QSO_DATE, VVVVKKPP).\r\n"
      "\r\nVirheellisi\x84 tietueita 0\r\n" +
      "\r\nTodiste OHCA\r\nOma OH-piiri OH2\r\n\r\n";
  progress_tables tables;
  std::string report =
      written_by([&](FILE* out) { print_progress_report(out, book, registry, set, tables); });
  // Only the beginning is compared; the table that follows is covered by the test above.
  EXPECT_EQ(report.substr(0, expected.size()), expected);
}

// The first part says what the counts are of: the logs whose reading stopped short, and the
// contacts without a time that two logs hold.
TEST(ProgressReport, TellsTheLogsReadInPartAndTheCopiesWithoutATime) {
  municipality_register registry = register_of("101Aura\r\n206Helsinki\r\n");
  certificate_set set = certificates_of("Todiste OHCA\r\n", registry);
  // Neither contact has a time or an own municipality, so the certificate's class cannot be worked
  // out.
  const std::string log =
      "<CALL:5>OH1AA<QSO_DATE:8>20240105<BAND:3>20m<MODE:2>CW<STATE:3>101<EOR>"
      "<CALL:5>OH1AB<QSO_DATE:8>20240105<BAND:3>20m<MODE:2>CW<EOR>";
  log_book book;
  clear_log_book(book, NOW);
  // The same two contacts in three logs make six records; two are counted and the other four are
  // copies, all of them between different logs.
  for (const char* name : {"VANHA.ADI", "UUSI.ADI", "RIKKI.ADI"}) {
    FILE* in = stream_of(log);
    read_log(book, registry, in, name);
    fclose(in);
  }
  finish_log_book(book);
  // The failures are set by hand after the book is finished. A count of 2 gives the wording with
  // the number of records read, and 0 the wording for a log that failed before its first record.
  book.files[1].read_failed = true;
  book.files[1].failed_after = 2;
  book.files[2].read_failed = true;
  book.files[2].failed_after = 0;
  const std::string expected =
      "WORKKIMISTIEDOT\r\n\r\n"
      "OHCA: oma OH-piiri ei tiedossa, luokkaa ei voi laskea\r\n\r\n"
      "Loki VANHA.ADI\r\nLoki UUSI.ADI\r\nLoki RIKKI.ADI\r\n"
      "Lokin UUSI.ADI luku keskeytyi: luvut ovat vain sen 2 ensimm\x84isest\x84 tietueesta\r\n"
      "Lokin RIKKI.ADI luku keskeytyi ennen sen ensimm\x84ist\x84 tietuetta\r\n"
      "Yhteyksi\x84 2, joista Suomeen 2; kunta tiedossa 1\r\n"
      "Viimeisin yhteys 5.1.2024\r\n"
      "Sama yhteys lokeissa useammin kuin kerran: 4 (laskettu kerran)\r\n"
      "  niist\x84 ilman kellonaikaa eri lokeissa 4\r\n"
      "\r\nYhteyksi\x84 Suomeen ilman kuntaa 1;";
  progress_tables tables;
  std::string report =
      written_by([&](FILE* out) { print_progress_report(out, book, registry, set, tables); });
  EXPECT_EQ(report.substr(0, expected.size()), expected);
}

// One contact of a hunt-list log, made from Aura (OH1).
std::string hunt_contact(const std::string& call, const std::string& date, const char* number,
                         bool confirmed, const std::string& extra = "") {
  // Builds one ADIF record. Only the call's length is computed, so a date must have eight
  // characters and a number three. An empty date leaves the field out, and extra fields go in just
  // before the end mark: "<TIME_ON:4>0100" gives the contact a time.
  return "<CALL:" + std::to_string(call.size()) + ">" + call +
         (date.empty() ? "" : "<QSO_DATE:8>" + date) + "<BAND:3>20m<MODE:2>CW<STATE:3>" + number +
         "<MY_STATE:3>101" + (confirmed ? "<QSL_RCVD:1>Y" : "") + extra + "<EOR>";
}

// What the report says under a certificate's table and its result line.
std::string hunt_list_of(const std::string& report) {
  // Looks for the lower right corner of the first table with its two line breaks, five bytes in
  // all, and then skips the result line. What is left up to the form feed is the hunt list, empty
  // when nothing is short. The report must hold a table, and only its first certificate is seen.
  size_t table_end = report.find("\xBC\r\n\r\n");
  size_t after_result = report.find("\r\n", table_end + 5) + 2;
  return report.substr(after_result, report.find('\f', after_result) - after_result);
}

// A certificate and a log, with the exact hunt list expected; an empty list means that the part is
// left out altogether.
struct hunt_case {
  const char* what;
  const char* certificate;
  std::string log;
  std::string hunt_list;
};

TEST(ProgressReport, TheHuntListForTheNextClass) {
  municipality_register registry =
      register_of("101Aura\r\n102Eura\r\n103Halikko\r\n201Askola\r\n202Espoo\r\n203Hanko\r\n");
  const std::string chase =
      "\r\nKuittaa n\x84m\x84 (workittu, kuittausta ei viel\x84 ole; ajat UTC):\r\n";
  const std::string unworked = "\r\nWorkkimatta:\r\n";
  // Aura and Askola, one confirmed municipality in each district, as the starting point of the
  // OHCA cases.
  const std::string both_confirmed = hunt_contact("OH1AA", "20240101", "101", true) +
                                     hunt_contact("OH2AA", "20240101", "201", true);
  // In the first case OH1 has 1 of 2 and the total 2 of 4, so one must come from OH1 and one more
  // from anywhere. Eura's four contacts are listed by date and time, one without a time first on
  // its day; three are shown and the fourth becomes "+1". In the third case class II needs one
  // more in OH1 and one more in all, so the same municipality serves both and Espoo in OH2 is left
  // out. In the aurora case Hanko stays unworked, as its contact was not by aurora.
  const hunt_case cases[] = {
      {"a district short, the total more: every district counts",
       "Todiste OHCA\r\nOH1 2\r\nYht. 4\r\n",
       both_confirmed + hunt_contact("OH1EE", "20240305", "102", false) +
           hunt_contact("OH1EB", "20240302", "102", false) +
           hunt_contact("OH1EC", "20240303", "102", false, "<LOTW_QSL_RCVD:1>N") +
           hunt_contact("OH1ED", "20240302", "102", false, "<TIME_ON:4>0100") +
           hunt_contact("OH2EE", "", "202", false) +
           hunt_contact("OH2XX", "20240101", "202", false, "<PROP_MODE:3>RPT"),
       "\r\nTodisteesta puuttuu:\r\n" + MARGIN + "OH1: viel\x84 1 kunta\r\n" + MARGIN +
           "Lis\x84ksi viel\x84 1 kunta mist\x84 tahansa piirist\x84\r\n" + chase + "\r\n" +
           MARGIN + "OH1\r\n\r\n" + MARGIN + cell("102 Eura", 23) + "  OH1EB 2.3.2024 20m CW,\r\n" +
           repeat(' ', 30) + "OH1ED 2.3.2024 01.00 20m CW,\r\n" + repeat(' ', 30) +
           "OH1EC 3.3.2024 20m CW +1\r\n" + "\r\n" + MARGIN + "OH2\r\n\r\n" + MARGIN +
           cell("202 Espoo", 23) + "  OH2EE ? 20m CW\r\n" + unworked + "\r\n" + MARGIN +
           "OH1\r\n\r\n" + MARGIN + cell("103 Halikko", 23) + "  \r\n" + "\r\n" + MARGIN +
           "OH2\r\n\r\n" + MARGIN + cell("203 Hanko", 23) + "  \r\n"},
      {"only the total short", "Todiste OHCA\r\nOH1 1\r\nYht. 5\r\n",
       both_confirmed + hunt_contact("OH2EE", "20240102", "202", false),
       "\r\nTodisteesta puuttuu:\r\n" + MARGIN +
           "Viel\x84 3 kuntaa mist\x84 tahansa piirist\x84\r\n" + chase + "\r\n" + MARGIN +
           "OH2\r\n\r\n" + MARGIN + cell("202 Espoo", 23) + "  OH2EE 2.1.2024 20m CW\r\n" +
           unworked + "\r\n" + MARGIN + "OH1\r\n\r\n" + MARGIN + cell("102 Eura", 23) + "  " +
           cell("103 Halikko", 23) + "  \r\n" + "\r\n" + MARGIN + "OH2\r\n\r\n" + MARGIN +
           cell("203 Hanko", 23) + "  \r\n"},
      {"a district short and the total not beyond it: that district alone",
       "Todiste OHCA\r\nLuokka: III II I\r\nOH1: 1 2 3\r\nYht.: 2 3 3\r\n",
       both_confirmed + hunt_contact("OH2EE", "20240102", "202", false),
       "\r\nLuokkaan II puuttuu:\r\n" + MARGIN + "OH1: viel\x84 1 kunta\r\n" + unworked + "\r\n" +
           MARGIN + "OH1\r\n\r\n" + MARGIN + cell("102 Eura", 23) + "  " + cell("103 Halikko", 23) +
           "  \r\n"},
      {"the highest class reached: nothing short", "Todiste OHCA\r\nOH1 1\r\nYht. 2\r\n",
       both_confirmed + hunt_contact("OH2EE", "20240102", "202", false), ""},
      {"an aurora certificate: any municipality", "Todiste Revontuli\r\nOH1 3\r\n",
       hunt_contact("OH1AA", "20240101", "102", true, "<PROP_MODE:3>AUR") +
           hunt_contact("OH2EE", "20240102", "202", false, "<PROP_MODE:3>AUR") +
           hunt_contact("OH2EF", "20240102", "203", false),
       "\r\nTodisteesta puuttuu:\r\n" + MARGIN +
           "Viel\x84 2 kuntaa mist\x84 tahansa piirist\x84\r\n" + chase + "\r\n" + MARGIN +
           "OH2\r\n\r\n" + MARGIN + cell("202 Espoo", 23) + "  OH2EE 2.1.2024 20m CW\r\n" +
           unworked + "\r\n" + MARGIN + "OH1\r\n\r\n" + MARGIN + cell("101 Aura", 23) + "  " +
           cell("103 Halikko", 23) + "  \r\n" + "\r\n" + MARGIN + "OH2\r\n\r\n" + MARGIN +
           cell("201 Askola", 23) + "  " + cell("203 Hanko", 23) + "  \r\n"},
  };
  for (const hunt_case& c : cases) {
    // Certificates and book are made afresh for each case, so that no contact carries over to the
    // next.
    certificate_set set = certificates_of(c.certificate, registry);
    log_book book;
    clear_log_book(book, NOW);
    FILE* in = stream_of(c.log);
    read_log(book, registry, in, "LOKI.ADI");
    fclose(in);
    finish_log_book(book);
    progress_tables tables;
    std::string report =
        written_by([&](FILE* out) { print_progress_report(out, book, registry, set, tables); });
    EXPECT_EQ(hunt_list_of(report), c.hunt_list) << c.what;
    EXPECT_EQ(report.find('*', report.find("Todiste ")), std::string::npos) << c.what;
  }
}

// The report run over one log of the hunt-list register's kind.
std::string report_of(const municipality_register& registry, const char* certificates,
                      const std::string& log) {
  // Goes through the whole order that a report needs: certificates read against the register, book
  // cleared, log read, book finished, report printed. The log passes under the name LOKI.ADI and
  // is the only one.
  certificate_set set = certificates_of(certificates, registry);
  log_book book;
  clear_log_book(book, NOW);
  FILE* in = stream_of(log);
  read_log(book, registry, in, "LOKI.ADI");
  fclose(in);
  finish_log_book(book);
  progress_tables tables;
  return written_by([&](FILE* out) { print_progress_report(out, book, registry, set, tables); });
}

// The summary holds the full lines with their line breaks, one for each certificate in the order
// of the certificate file.
struct outlook_case {
  const char* what;
  const char* certificate;
  std::string log;
  std::string summary;  // the lines between the heading and the logs' part
};

TEST(ProgressReport, OpensWithALineForEachCertificate) {
  municipality_register registry =
      register_of("101Aura\r\n102Eura\r\n103Halikko\r\n201Askola\r\n202Espoo\r\n203Hanko\r\n");
  const char* const CLASSES = "Todiste OHCA\r\nLuokka: III II I\r\nOH1: 2 3 3\r\nYht.: 3 4 6\r\n";
  // In the first case one confirmed contact leaves OH1 one short and the total two short for class
  // III, so 2 are missing and Eura, already worked, is the 1 to confirm. In the second, two of OH1
  // and one of OH2 give class III; II lacks one of OH1 and one in all, which Halikko alone fills,
  // so worked Espoo is not counted.
  const outlook_case cases[] = {
      {"no class yet: OH1 lacks one, the total one more from anywhere; Eura worked", CLASSES,
       hunt_contact("OH1AA", "20240101", "101", true) +
           hunt_contact("OH1AB", "20240101", "102", false),
       "OHCA: ei viel\x84 luokkaa; luokkaan III puuttuu 2 kuntaa, kuittaamatta 1\r\n"},
      {"class III: II lacks Halikko of OH1 alone, which is worked; Espoo does not count", CLASSES,
       hunt_contact("OH1AA", "20240101", "101", true) +
           hunt_contact("OH1AB", "20240101", "102", true) +
           hunt_contact("OH2AA", "20240101", "201", true) +
           hunt_contact("OH1AC", "20240101", "103", false) +
           hunt_contact("OH2AB", "20240101", "202", false),
       "OHCA: luokka III; luokkaan II puuttuu 1 kunta, kuittaamatta 1\r\n"},
      {"the highest class", "Todiste OHCA\r\nLuokka: III II I\r\nOH1: 1 1 1\r\n",
       hunt_contact("OH1AA", "20240101", "101", true), "OHCA: korkein luokka I saavutettu\r\n"},
      {"one class, not reached, nothing worked to confirm", "Todiste OHCA-CW\r\nOH2: 2\r\n",
       hunt_contact("OH1AA", "20240101", "101", true),
       "OHCA-CW: ei viel\x84 saavutettu; puuttuu 2 kuntaa, kuittaamatta 0\r\n"},
      {"one class reached, and a second certificate in file order",
       "Todiste OHCA\r\nOH1: 1\r\nTodiste OHCA-CW\r\nOH1: 2\r\n",
       hunt_contact("OH1AA", "20240101", "101", true),
       "OHCA: saavutettu\r\nOHCA-CW: ei viel\x84 saavutettu; puuttuu 1 kunta, kuittaamatta 0\r\n"},
      {"no own district", "Todiste OHCA\r\nOH1: 1\r\n",
       "<CALL:5>OH1AA<QSO_DATE:8>20240101<BAND:3>20m<STATE:3>101<QSL_RCVD:1>Y<EOR>",
       "OHCA: oma OH-piiri ei tiedossa, luokkaa ei voi laskea\r\n"},
  };
  for (const outlook_case& c : cases) {
    std::string report = report_of(registry, c.certificate, c.log);
    const std::string heading = "WORKKIMISTIEDOT\r\n\r\n";
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // report begins with the heading.
    ASSERT_EQ(report.rfind(heading, 0), 0u) << c.what;
    // The summary ends at the first empty line after the heading. Adding 2 keeps the line break of
    // its last line and drops the empty line itself.
    EXPECT_EQ(
        report.substr(heading.size(), report.find("\r\n\r\n", heading.size()) + 2 - heading.size()),
        c.summary)
        << c.what;
  }
}

TEST(ProgressReport, SaysWhatToDoWhereTheOwnDistrictIsNotKnown) {
  municipality_register registry = register_of("101Aura\r\n");
  std::string report =
      report_of(registry, "Todiste OHCA\r\nOH1: 1\r\n",
                "<CALL:5>OH1AA<QSO_DATE:8>20240101<BAND:3>20m<STATE:3>101<QSL_RCVD:1>Y<EOR>");
  // Of the table only the first six bytes are compared, the line break and four spaces of its
  // indent, which shows that it follows the advice directly.
  EXPECT_NE(
      report.find("\r\nTodiste OHCA\r\n"
                  "Oma OH-piiri ei tiedossa, joten luokkaa ei voi laskea: anna oma kunta oman\r\n"
                  "aseman tiedoissa (O) tai lokiohjelmassa kuntanumerona (MY_STATE).\r\n" +
                  border('\xC9', '\xD1', '\xBB').substr(0, 6)),
      std::string::npos)
      << report;
}

// A register of oh1 municipalities in OH1 (101 on) and oh2 in OH2 (201 on).
municipality_register numbered_register(int oh1, int oh2) {
  // Numbers run from district * 100 + 1, so numbered_register(2, 1) gives 101Kunta101, 102Kunta102
  // and 201Kunta201. A count above 99 would run into the next district's numbers.
  std::string ohcs;
  for (int district : {1, 2}) {
    for (int i = 1; i <= (district == 1 ? oh1 : oh2); i++) {
      std::string number = std::to_string(district * 100 + i);
      ohcs += number + "Kunta" + number + "\r\n";
    }
  }
  return register_of(ohcs);
}

// An empty expected text means that the municipalities must be listed by name; the test then
// checks for names instead of comparing the whole part.
struct unworked_case {
  const char* what;
  int oh1;
  int oh2;
  const char* certificate;
  std::string log;
  std::string unworked;  // what follows "Workkimatta:", where the counts are given
};

TEST(ProgressReport, CountsTheMunicipalitiesToWorkWhereAnyOfManyWouldDo) {
  const std::string any =
      "\r\n" + MARGIN + "Mik\x84 tahansa kunta k\x84y; workkimatta piireitt\x84in:\r\n\r\n";
  // Made from Aura, by aurora: Kunta102 confirmed.
  const std::string aurora = hunt_contact("OH1AA", "20240101", "102", true, "<PROP_MODE:3>AUR");
  // The cases sit on both sides of the change from names to counts. With one more needed, 19 + 2
  // less the confirmed Kunta102 leaves 20, still named, and one more municipality makes 21,
  // counted. With five needed the change falls between 25 and 26. In the last case OH1 is one
  // short and the total two, so the two left in OH1 are named and the 25 of OH2 counted.
  const unworked_case cases[] = {
      {"one more needed, 20 to work: the names", 19, 2, "Todiste Revontuli\r\nOH1 2\r\n", aurora,
       ""},
      {"one more needed, 21 to work: their counts", 20, 2, "Todiste Revontuli\r\nOH1 2\r\n", aurora,
       any + MARGIN + cell("OH1: 19 kuntaa", 23) + "  " + cell("OH2: 2 kuntaa", 23) + "\r\n"},
      {"five more needed, 25 to work: the names", 26, 0, "Todiste Revontuli\r\nOH1 6\r\n", aurora,
       ""},
      {"five more needed, 26 to work: their count", 27, 0, "Todiste Revontuli\r\nOH1 6\r\n", aurora,
       any + MARGIN + cell("OH1: 26 kuntaa", 23) + "\r\n"},
      {"a district short is named, the others counted", 3, 25,
       "Todiste OHCA\r\nOH1 2\r\nYht. 3\r\n", hunt_contact("OH1AA", "20240101", "101", true),
       "\r\n" + MARGIN + "OH1\r\n\r\n" + MARGIN + cell("102 Kunta102", 23) + "  " +
           cell("103 Kunta103", 23) + "  \r\n\r\n" + MARGIN +
           "Muista piireist\x84 k\x84y mik\x84 tahansa kunta; niiss\x84 workkimatta:\r\n\r\n" +
           MARGIN + cell("OH2: 25 kuntaa", 23) + "\r\n"},
  };
  for (const unworked_case& c : cases) {
    municipality_register registry = numbered_register(c.oh1, c.oh2);
    std::string hunt = hunt_list_of(report_of(registry, c.certificate, c.log));
    size_t at = hunt.find("\r\nWorkkimatta:\r\n");
    // Stops here if the heading is missing, since the position is used for the cut below.
    ASSERT_NE(at, std::string::npos) << c.what << "\n" << hunt;
    // 16 is the length of the heading with the line breaks on both sides.
    std::string unworked = hunt.substr(at + 16);
    if (!c.unworked.empty()) {
      EXPECT_EQ(unworked, c.unworked) << c.what;
      continue;
    }
    // Named: every municipality not worked, and no count.
    EXPECT_EQ(unworked.find("k\x84y"), std::string::npos) << c.what;
    // Samples of the list: the first, the one after confirmed Kunta102, and the last of OH1, such
    // as 119 for a register of 19.
    for (int number : {101, 103, 100 + c.oh1}) {
      EXPECT_NE(unworked.find(std::to_string(number) + " Kunta"), std::string::npos)
          << c.what << " " << number;
    }
  }
}

// The contacts start on Eura's own line, and further ones follow on lines of their own, so the
// expected text may hold line breaks.
struct chase_case {
  const char* what;
  std::string log;
  std::string contacts;  // what the line of Eura gives after its name
};

TEST(ProgressReport, EachContactToConfirmWithItsTimeAndTheCardSentOrNot) {
  municipality_register registry = register_of("101Aura\r\n102Eura\r\n");
  // An unconfirmed contact with Eura on a fixed day; a case adds only the fields it is about.
  auto eura = [](const std::string& extra) {
    return hunt_contact("OH1EB", "20240302", "102", false, extra);
  };
  // A further contact starts under the first one: 5 columns of margin, 23 for the name and a gap
  // of 2.
  const std::string indent = "\r\n" + repeat(' ', 30);
  // A status in QSL_SENT wins over a sending date, so Q with a date still asks for the card. Of
  // two contacts on one day the earlier is listed first, although the log has 12.10 before 12.00.
  // Two records with the same time are one contact, and what one of them says of the card holds
  // for it.
  const chase_case cases[] = {
      {"neither a time nor what was sent", eura(""), "OH1EB 2.3.2024 20m CW"},
      {"a time", eura("<TIME_ON:4>0905"), "OH1EB 2.3.2024 09.05 20m CW"},
      {"a time with seconds", eura("<TIME_ON:6>120030"), "OH1EB 2.3.2024 12.00 20m CW"},
      {"a card sent", eura("<QSL_SENT:1>Y"), "OH1EB 2.3.2024 20m CW (kortti l\x84hetetty)"},
      {"a card sent by its date", eura("<QSL_SDATE:8>20240310"),
       "OH1EB 2.3.2024 20m CW (kortti l\x84hetetty)"},
      {"no card sent", eura("<QSL_SENT:1>N"), "OH1EB 2.3.2024 20m CW (l\x84het\x84 kortti)"},
      {"a card requested", eura("<QSL_SENT:1>R"), "OH1EB 2.3.2024 20m CW (l\x84het\x84 kortti)"},
      {"a card queued, a date the status overrides", eura("<QSL_SENT:1>Q<QSL_SDATE:8>20240310"),
       "OH1EB 2.3.2024 20m CW (l\x84het\x84 kortti)"},
      {"LoTW alone", eura("<LOTW_QSL_SENT:1>Y"), "OH1EB 2.3.2024 20m CW (LoTW:hen l\x84hetetty)"},
      {"not to LoTW", eura("<LOTW_QSL_SENT:1>N"), "OH1EB 2.3.2024 20m CW (l\x84het\x84 kortti)"},
      {"both", eura("<QSL_SENT:1>y<LOTW_QSL_SENT:1>Y"),
       "OH1EB 2.3.2024 20m CW (kortti ja LoTW l\x84hetetty)"},
      {"two of one day told apart by their times",
       eura("<TIME_ON:4>1210<QSL_SENT:1>N") + eura("<TIME_ON:4>1200<QSL_SENT:1>Y"),
       "OH1EB 2.3.2024 12.00 20m CW (kortti l\x84hetetty)," + indent +
           "OH1EB 2.3.2024 12.10 20m CW (l\x84het\x84 kortti)"},
      {"a copy of the contact tells the card went",
       eura("<TIME_ON:4>1200") + eura("<TIME_ON:4>1200<QSL_SENT:1>Y"),
       "OH1EB 2.3.2024 12.00 20m CW (kortti l\x84hetetty)"},
  };
  for (const chase_case& c : cases) {
    // Aura is confirmed and OH1 needs 2, so one municipality is short and Eura is the only one
    // left to supply it.
    std::string hunt =
        hunt_list_of(report_of(registry, "Todiste OHCA\r\nOH1 2\r\n",
                               hunt_contact("OH1AA", "20240101", "101", true) + c.log));
    EXPECT_EQ(hunt,
              "\r\nTodisteesta puuttuu:\r\n" + MARGIN + "OH1: viel\x84 1 kunta\r\n" +
                  "\r\nKuittaa n\x84m\x84 (workittu, kuittausta ei viel\x84 ole; ajat UTC):\r\n" +
                  "\r\n" + MARGIN + "OH1\r\n\r\n" + MARGIN + cell("102 Eura", 23) + "  " +
                  c.contacts + "\r\n")
        << c.what;
  }
}

}  // namespace

namespace {

// The Finnish wording differs between one and several, so both places that use it are tried with 1
// and 2. The book is filled by hand, because reading a log into these counts would take as many
// broken records as the limit and more.
TEST(ProgressReport, OneTakesTheSingular) {
  municipality_register registry = register_of("101Aura\r\n");
  certificate_set set = certificates_of("Todiste OHCA\r\n", registry);
  struct form_case {
    int count;
    const char* more;
    const char* left_out;
  };
  const form_case cases[] = {
      {1, "ja 1 muu\r\n", "Taulukot t\x84yttyiv\x84t: 1 yhteys j\x84i laskematta\r\n"},
      {2, "ja 2 muuta\r\n", "Taulukot t\x84yttyiv\x84t: 2 yhteytt\x84 j\x84i laskematta\r\n"},
  };
  for (const form_case& c : cases) {
    log_book book;
    clear_log_book(book, NOW);
    named_problem problem{};
    copy_bounded(problem.call, sizeof problem.call, "OH1AA");
    book.file_count = 1;
    // More broken records than can be named: the report names as many as the list holds and tells
    // the rest as a number, here exactly the case's count.
    book.broken_records = MAX_NAMED_PROBLEMS + c.count;
    book.broken.assign(MAX_NAMED_PROBLEMS, problem);
    book.left_out = c.count;
    progress_tables tables;
    std::string report =
        written_by([&](FILE* out) { print_progress_report(out, book, registry, set, tables); });
    // The two lines are searched for as one text, so they must also follow each other directly.
    EXPECT_NE(report.find(MARGIN + c.more + c.left_out), std::string::npos) << c.count;
  }
}

// Fills the lists and names to their limits and sets the counters to 99999, then checks the size
// of the result. A longer text in the report, or a larger limit for one of the lists, can make
// this fail.
TEST(ProgressReport, TheLargestReportFitsTheReportLimit) {
  municipality_register registry = register_of("101Aura\r\n206Helsinki\r\n");
  certificate_set set = certificates_of(repeat(std::string("Todiste OHCA\r\n"), 6), registry);
  log_book book;
  clear_log_book(book, NOW);
  // Every call of its own and with the longest QTH that names no municipality.
  std::string qth = repeat('Q', ADIF_QTH_CAPACITY - 1);
  for (int i = 0; i < MAX_UNPLACED_CONTACTS; i++) {  // more calls than are listed
    unplaced_contact& contact = book.unplaced.emplace_back();
    char call[LOG_CALL_CAPACITY];
    // The running number makes the calls differ, so none are gathered under one call: 13 gives
    // OH300000013/QRP.
    snprintf(call, sizeof call, "OH%d%08d/QRP", i % 10, i);
    // The book keeps a text as its offset in one shared string, so the offset is taken before the
    // text is added. Offsets stay valid when the string grows and moves, and the null marks where
    // each text ends.
    contact.call = static_cast<uint32_t>(book.texts.size());
    book.texts += std::string(call) + '\0';
    contact.qth = static_cast<uint32_t>(book.texts.size());
    book.texts += qth + '\0';
  }
  // One entry with its texts at full length serves all the lists of named problems below.
  named_problem longest{};
  copy_bounded(longest.call, sizeof longest.call, repeat('C', LOG_CALL_CAPACITY - 1).c_str());
  copy_bounded(longest.value, sizeof longest.value, repeat('9', LOG_VALUE_CAPACITY - 1).c_str());
  longest.date = 20241231;
  // Each possible number gets a count and a named contact, as if none of them were in the
  // register.
  for (int number = 0; number < MUNICIPALITY_NUMBERS; number++) {
    book.unknown_numbers[number] = 99999;
    longest.number = number;
    book.unknown.push_back(longest);
  }
  book.file_count = 1;
  copy_bounded(book.files[0].name, sizeof book.files[0].name,
               repeat('N', LOG_NAME_CAPACITY - 1).c_str());
  book.broken_records = book.invalid_dates = 99999;
  book.broken.assign(MAX_NAMED_PROBLEMS, longest);
  book.invalid.assign(MAX_NAMED_PROBLEMS, longest);
  book.unknown_own = 99999;
  // The counter rises with each value stored, so it ends at the limit with the table full.
  for (int i = 0; i < MAX_OWN_VALUES; i++) {
    book.unknown_own_values[book.unknown_own_value_count++] = {"9999999", 99999};
  }
  progress_tables tables;
  std::string report =
      written_by([&](FILE* out) { print_progress_report(out, book, registry, set, tables); });
  // The size must stay below the limit; a report of exactly that size would fail.
  EXPECT_LT(report.size(), REPORT_LIMIT);
}

}  // namespace
