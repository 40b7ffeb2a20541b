#include "report/progress_report.h"

#include <gtest/gtest.h>

#include <string>

#include "console/files.h"
#include "log/log_book.h"
#include "support.h"

namespace {

const std::string MARGIN = "     ";
const std::string INDENT = repeat(' ', 16);  // 79 - (17 + 2 + 4 * 11)

std::string cell(const std::string& text, int width = 10) {
  return text + repeat(' ', width - static_cast<int>(text.size()));
}

std::string border(char left, char join, char right) {
  std::string line = "\r\n" + INDENT + left + repeat('\xCD', 17);
  for (int i = 0; i < 4; i++) {
    line += join + repeat('\xCD', 10);
  }
  line.back() = '\xCD';
  return line + right;
}

std::string row(const std::string& label, const std::string& required, const std::string& worked,
                const std::string& confirmed, const std::string& missing) {
  return "\r\n" + INDENT + "\xBA" + cell(label, 17) + "\xB3" + cell(required) + "\xB3" +
         cell(worked) + "\xB3" + cell(confirmed) + "\xB3" + cell(missing) + "\xBA";
}

std::string table_top() {
  return border('\xC9', '\xD1', '\xBB') + row("", "Vaaditaan", "Workittu", "Kuitattu", "Puuttuu") +
         row("", "", "", "", "");
}

std::string table_bottom() {
  return border('\xC8', '\xCF', '\xBC') + "\r\n\r\n";
}

TEST(ProgressReport, ADozenContactsByHand) {
  municipality_register registry =
      register_of("101Aura\r\n102Eura\r\n150>189Vanha\r\n189Turku\r\n206Helsinki\r\n207Espoo\r\n");
  certificate_set set = certificates_of(
      "Todiste OHCA\r\nOH1 Kaikki\r\nOH2 1\r\nYht. 3\r\n"
      "Todiste Revontuli\r\nTaajuusalue \xF2 144 MHz\r\nOH2 2\r\n",
      registry);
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
  static log_book book;
  clear_log_book(book);
  FILE* in = stream_of(log);
  EXPECT_EQ(read_log(book, registry, in, "LOKI.ADI"), 11);
  fclose(in);
  finish_log_book(book);
  EXPECT_EQ(book.files[0].identified, 6);

  std::string expected =
      "WORKKIMISTIEDOT\r\n\r\n"
      "Loki LOKI.ADI\r\n"
      "Yhteyksi\x84 11, joista Suomeen 10; kunta tiedossa 6\r\n"
      "Viimeisin yhteys 16.1.2024\r\n"
      "\r\nYhteyksi\x84 Suomeen ilman kuntaa 2; tunnukset ja yhteyksien m\x84\x84r\x84t:\r\n" +
      MARGIN + cell("OH5XX (2)", 23) +
      "\r\n"
      "\r\nYhteyksi\x84 kuntanumeroon, jota kuntaluettelo ei tunne nykyisen\x84 kuntana, 1:\r\n" +
      MARGIN + cell("999 (1)", 23) +
      "\r\n"
      "\r\nRikkin\x84isi\x84 tietueita 2\r\n";
  // The municipality certificate: from OH2 Aura, Espoo and Helsinki (by its LoTW
  // confirmation) confirmed, Turku worked by its former number; Eura only from OH1, and once
  // through a repeater, which does not count.
  expected +=
      "\r\nTodiste OHCA\r\nOma OH-piiri OH2\r\n"
      "Muista omista OH-piireist\x84 1 yhteytt\x84 ei laskettu\r\n" +
      table_top() + row("OH0", "  0", "  0", "  0", "  0") +
      row("OH1", "  3", "  2", "  1", "  2") + row("OH2", "  1", "  2", "  2", "  0");
  for (int district = 3; district <= 9; district++) {
    expected += row("OH" + std::to_string(district), "  0", "  0", "  0", "  0");
  }
  expected += row("Yht.", "  3", "  4", "  3", "  0") + table_bottom() +
              "Ei viel\x84 saavutettu\r\n"
              "\r\nKuittaamatta (* = workittu, kuittausta ei viel\x84 ole):\r\n"
              "\r\n" +
              MARGIN + "OH1\r\n\r\n" + MARGIN + " " + cell("102 Eura", 22) + "  " + "*" +
              cell("189 Turku", 22) + "  \r\n\f";
  // The aurora certificate: the two aurora contacts on 2 m and 70 cm from OH2.
  expected += "\r\nTodiste Revontuli\r\nOma OH-piiri OH2\r\n" + table_top() +
              row("OH2", "  2", "  2", "  2", "  0") + table_bottom() + "Saavutettu\r\n\f";

  std::string report =
      written_by([&](FILE* out) { print_progress_report(out, book, registry, set); });
  EXPECT_EQ(report, expected);
}

}  // namespace

namespace {

TEST(ProgressReport, TheLargestReportFitsTheReportLimit) {
  municipality_register registry = register_of("101Aura\r\n206Helsinki\r\n");
  certificate_set set = certificates_of(repeat(std::string("Todiste OHCA\r\n"), 6), registry);
  static log_book book;
  clear_log_book(book);
  for (int i = 0; i < MAX_UNPLACED_CONTACTS; i++) {
    unplaced_contact& contact = book.unplaced[book.unplaced_count++];
    snprintf(contact.call, sizeof contact.call, "OH%d%08d/QRP", i % 10, i);
  }
  for (int number = 0; number < MUNICIPALITY_NUMBERS; number++) {
    book.unknown_numbers[number] = 99999;
  }
  std::string report =
      written_by([&](FILE* out) { print_progress_report(out, book, registry, set); });
  EXPECT_LT(report.size(), REPORT_LIMIT);
}

}  // namespace
