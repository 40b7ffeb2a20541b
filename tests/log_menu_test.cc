// The menu with a log read: the own station's form and the application, on a scripted console.
#include <gtest/gtest.h>

#include "dialogue/menu.h"
#include "dialogue/own_station_form.h"
#include "dialogue/program_data.h"
#include "scripted_console.h"
#include "support.h"
#include "text/ascii.h"

namespace {

const std::string WAIT = "N\x84pp\x84\x84 jotain ...";
const std::string BEEP = "<tone 680><delay 50><stop>";

class LogMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    data.registry = register_of("049Espoo\r\n101Aura\r\n150>101Vanha\r\n206Helsinki\r\n");
    data.requirements = certificates_of("Todiste OHCA\r\nTodiste Revontuli\r\n", data.registry);
    clear_log_book(data.book, 1735732800);  // 1.1.2025
    FILE* in = stream_of(
        "<CALL:5>OH1AA<STATE:3>101<QSL_RCVD:1>Y<STATION_CALLSIGN:6>OH2LOG<MY_STATE:3>206<EOR>"
        "<CALL:5>OH1AB<STATE:3>101<OPERATOR:6>OH2LOG<EOR>");
    read_log(data.book, data.registry, in, "LOKI.ADI");
    fclose(in);
    finish_log_book(data.book);
    data.logs = &data.book;
    clear_own_station(data.own);
  }
  void form(const std::string& keys) {
    con.type(keys);
    own_station_form(con, data);
  }

  scripted_console con;
  program_data data{};
};

TEST_F(LogMenu, TheFormShowsWhatTheLogTellsWhereOmatTxtIsSilent) {
  copy_bounded(data.own.texts[OWN_NAME], OWN_TEXT_CAPACITY, "Matti\x07");
  form("e");
  EXPECT_EQ(con.screen,
            "\r\nOman aseman tiedot\r\n\r\n"
            "Tunnus            OH2LOG (lokista)\r\n"
            "Nimi              Matti?\r\n"
            "Osoite            \r\n"
            "Postitoimipaikka  \r\n"
            "Kunta             206 Helsinki (lokista)\r\n"
            "\r\nYhteyksi\x84 2, joista Suomeen 2\r\n"
            "Omista OH-piireist\x84: OH2 1 yhteys, oma piiri ei tiedossa 1 yhteys\r\n"
            "\r\nMuutetaanko tietoja? K/E E\r\n");
  EXPECT_TRUE(con.saved.empty());
}

TEST_F(LogMenu, EnterKeepsAValueAndABadMunicipalityIsAskedAgain) {
  // The key that acknowledges the refusal drops every key typed ahead of it.
  con.type("k\rMatti\r\r\r999\r ");
  con.pause();
  form("49\r");
  std::string screen = con.take_screen();
  EXPECT_NE(screen.find("Tunnus [OH2LOG]: \r\nNimi []: Matti\r\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Kunta [206 Helsinki]: 999\r\nKuntaluettelossa ei ole sen numeroista "
                        "kuntaa!\r\n" +
                        WAIT + "\r\nKunta [206 Helsinki]: 49\r\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(con.saved["OMAT.TXT"],
            "Tunnus: OH2LOG\r\nNimi: Matti\r\nOsoite: \r\nPostitoimipaikka: \r\nKunta: 049\r\n");
  EXPECT_EQ(data.own.municipality, 49);
  // The contact without MY_STATE now counts in the own district of Espoo, OH0.
  EXPECT_EQ(data.book.station_group, 0);
}

TEST_F(LogMenu, EnterKeepsTheFilesOwnNumberAndATypedControlIsNoControl) {
  data.own.municipality = 150;  // a former municipality, counted as Aura
  form(
      "k\rA\x07"
      "B\r\r\r\r");
  std::string screen = con.take_screen();
  EXPECT_NE(screen.find("Kunta             150 Vanha\r\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Kunta [150 Vanha]: \r\n"), std::string::npos);
  EXPECT_NE(screen.find("Nimi []: A?B\r\n"), std::string::npos) << "no bell in the echo";
  EXPECT_EQ(con.saved["OMAT.TXT"],
            "Tunnus: OH2LOG\r\nNimi: A?B\r\nOsoite: \r\nPostitoimipaikka: \r\nKunta: 150\r\n");
}

TEST_F(LogMenu, ACallMustLookLikeOneAndAMunicipalityBeANumber) {
  con.type("koh2 x\r ");
  con.pause();
  con.type("oh2abc/p\r\r\r\rHelsinki\r ");
  con.pause();
  form("206\r ");
  std::string screen = con.take_screen();
  EXPECT_NE(screen.find("Tunnus [OH2LOG]: oh2 x\r\nAnna tunnus kirjaimin ja numeroin, esimerkiksi "
                        "OH2XYZ\r\n" +
                        WAIT + "\r\nTunnus [OH2LOG]: oh2abc/p\r\n"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find(
                "Kunta [206 Helsinki]: Helsinki\r\nAnna kunnan numero, esimerkiksi 206\r\n" + WAIT),
            std::string::npos)
      << screen;
  EXPECT_EQ(con.saved["OMAT.TXT"],
            "Tunnus: OH2ABC/P\r\nNimi: \r\nOsoite: \r\nPostitoimipaikka: \r\nKunta: 206\r\n");
}

TEST_F(LogMenu, NothingChangedNothingWritten) {
  FILE* in = stream_of("Tunnus: OH2XYZ\r\nNimi: Matti\r\nKunta: 206\r\n");
  load_own_station(data.own, in);
  fclose(in);
  form("k\r\r\r\r\r ");
  EXPECT_TRUE(con.saved.empty());
  EXPECT_NE(con.take_screen().find("Tiedot ennallaan: OMAT.TXT j\x84i ennalleen\r\n" + WAIT),
            std::string::npos);
}

TEST_F(LogMenu, EscOrTheEndOfInputGivesUpTheFormAndSavesNothing) {
  for (const char* keys : {"k\rMat\x1b", "k\rMatti\r\r"}) {
    form(keys);
    EXPECT_TRUE(con.saved.empty()) << keys;
    EXPECT_STREQ(data.own.texts[OWN_NAME], "");
  }
}

TEST_F(LogMenu, AFailedSaveLeavesTheDataAsTheyWere) {
  for (save_result answer : {save_result::failed, save_result::not_a_regular_file}) {
    con.save_answer = answer;
    form("k\rMatti\r\r\r\r ");
    EXPECT_STREQ(data.own.texts[OWN_NAME], "");
    EXPECT_EQ(data.book.station_group, OWN_DISTRICT_UNKNOWN);
  }
  std::string screen = con.take_screen();
  EXPECT_NE(screen.find("Tiedoston OMAT.TXT kirjoittaminen ei onnistunut!\r\n" + WAIT),
            std::string::npos);
  EXPECT_NE(screen.find("OMAT.TXT ei ole tavallinen tiedosto: en kirjoita sen p\x84\x84lle!"),
            std::string::npos);
}

TEST_F(LogMenu, AFileThatCannotBeReplacedIsToldBeforeAnyValueIsAsked) {
  con.check_answer = save_result::not_a_regular_file;
  form("k");
  std::string screen = con.take_screen();
  EXPECT_NE(screen.find("Muutetaanko tietoja? K/E K\r\n"
                        "OMAT.TXT ei ole tavallinen tiedosto: en kirjoita sen p\x84\x84lle!\r\n" +
                        WAIT),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("Tunnus ["), std::string::npos) << "no value is asked";
  EXPECT_TRUE(con.saved.empty());
}

TEST_F(LogMenu, TheApplicationNeedsTheApplicantAndAReachedCertificate) {
  struct refusal_case {
    const char* call;
    const char* name;
    const char* keys;
    std::string message;
  };
  const refusal_case cases[] = {
      {"", "Matti", "ax", "T\x84yt\x84 ensin oman aseman tiedot (O)"},
      {"OH2XYZ", "", "ax", "T\x84yt\x84 ensin oman aseman tiedot (O)"},
      // OMAT.TXT may have been written by hand: a Tunnus that is no call is as none.
      {"OH2\x1b[2JXYZ", "Matti", "ax", "T\x84yt\x84 ensin oman aseman tiedot (O)"},
      {"OH2ABCDEFGHIJKLMNOPQRSTUVWXYZ", "Matti", "ax", "T\x84yt\x84 ensin oman aseman tiedot (O)"},
      // Revontuli: no own district is known, so no minimum is met.
      {"OH2XYZ", "Matti", "a2 x", "Todistetta Revontuli ei ole viel\x84 saavutettu"},
  };
  for (const refusal_case& c : cases) {
    copy_bounded(data.own.texts[OWN_CALL], OWN_TEXT_CAPACITY, c.call);
    copy_bounded(data.own.texts[OWN_NAME], OWN_TEXT_CAPACITY, c.name);
    con.type(c.keys);
    main_menu(con, data);
    std::string screen = con.take_screen();
    EXPECT_NE(screen.find(c.message + "\r\n" + WAIT), std::string::npos) << c.message << screen;
    EXPECT_EQ(screen.find("Kirjoittimelle vai Tiedostoksi?"), std::string::npos) << c.message;
    EXPECT_TRUE(con.outputs.empty());
  }
}

TEST_F(LogMenu, TheApplicationAsksForTheCertificateThenTheDestination) {
  copy_bounded(data.own.texts[OWN_CALL], OWN_TEXT_CAPACITY, "OH2XYZ");
  copy_bounded(data.own.texts[OWN_NAME], OWN_TEXT_CAPACITY, "Matti");
  con.type(
      "a9\x1b"
      "a1tHAKEMUS.TXT\rx");
  main_menu(con, data);
  std::string screen = con.take_screen();
  const std::string choice = "A\r\n\r\n  1  OHCA\r\n  2  Revontuli\r\n\r\nMille todisteelle? ";
  EXPECT_NE(screen.find(choice + BEEP + "\x1b\r\n<clear>"), std::string::npos) << screen;
  EXPECT_NE(screen.find(choice + "1\r\n<clear>"), std::string::npos) << "the viewer";
  EXPECT_NE(screen.find("Anna tiedostolle nimi: HAKEMUS.TXT\r\n<clear>"), std::string::npos);
  ASSERT_EQ(con.outputs.count("HAKEMUS.TXT"), 1u);
  const std::string line_end = static_cast<console&>(con).text_line_end();
  EXPECT_NE(con.outputs["HAKEMUS.TXT"].find("Tunnus            OH2XYZ" + line_end),
            std::string::npos);
  EXPECT_NE(con.outputs["HAKEMUS.TXT"].find("Todiste           OHCA" + line_end),
            std::string::npos);
  EXPECT_NE(screen.find("  A  Awardianomus\r\n"), std::string::npos);
  EXPECT_NE(screen.find("  O  Oman aseman tiedot\r\n"), std::string::npos);
}

TEST_F(LogMenu, NoByteOfOmatTxtActsOnThePrinterNorBreaksTheLines) {
  copy_bounded(data.own.texts[OWN_CALL], OWN_TEXT_CAPACITY, "OH2XYZ");
  copy_bounded(data.own.texts[OWN_NAME], OWN_TEXT_CAPACITY,
               repeat('N', OWN_TEXT_CAPACITY - 1).c_str());
  copy_bounded(data.own.texts[OWN_ADDRESS], OWN_TEXT_CAPACITY, "Tie\f1\x1b[2J\a");
  con.type("a1kx");  // printed from the viewer
  main_menu(con, data);
  ASSERT_EQ(con.outputs.count("prn"), 1u);
  const std::string& application = con.outputs["prn"];
  EXPECT_NE(application.find("Osoite            Tie?1?[2J?\r\n"), std::string::npos);
  EXPECT_NE(application.find("Nimi              " + repeat('N', 61) + "\r\n"), std::string::npos);
  EXPECT_EQ(application.find_first_of("\x07\x1b"), std::string::npos);
  // The only form feed is the one that ends the application.
  EXPECT_EQ(application.find('\f'), application.size() - 1);
}

}  // namespace

namespace {

// A memory that takes no report, as when a report would exceed the size a report may have.
class full_memory_console : public scripted_console {
 public:
  FILE* open_memory_report() override { return nullptr; }
};

TEST_F(LogMenu, WIsShownInTheViewerOnlyWhenItWasMadeWhole) {
  con.type("w");
  main_menu(con, data);
  std::string screen = con.take_screen();
  EXPECT_NE(screen.find("\r\nWorkkimistiedot: rivit 1-"), std::string::npos) << screen;
  EXPECT_TRUE(con.opened.empty()) << "nothing is opened to show it";

  full_memory_console full;
  full.type("w ");
  main_menu(full, data);
  EXPECT_NE(full.screen.find("W\r\n\r\nRaportin tekeminen ei onnistunut!\r\n" + WAIT),
            std::string::npos)
      << full.screen;
  EXPECT_EQ(full.screen.find("rivit"), std::string::npos);
}

}  // namespace
