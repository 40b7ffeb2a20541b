#include "report/application.h"

#include <gtest/gtest.h>

#include <string>

#include "data/own_station.h"
#include "log/log_book.h"
#include "support.h"
#include "text/ascii.h"

namespace {

std::string padded(const std::string& text, int width) {
  return text + repeat(' ', width - static_cast<int>(text.size()));
}

std::string labelled(const std::string& label, const std::string& value) {
  return padded(label, 18) + value + "\r\n";
}

std::string contact(const std::string& municipality, const std::string& call,
                    const std::string& date, const std::string& band, const std::string& mode) {
  return padded(municipality, 23) + " " + padded(call, 15) + " " + padded(date, 10) + " " +
         padded(band, 6) + " " + mode + "\r\n";
}

const std::string HEADING = "\r\n" + padded("Kunta", 24) + padded("Tunnus", 16) +
                            padded("P\x84iv\x84ys", 11) + padded("Bandi", 7) + "L\x84hetelaji\r\n";
const std::string SIGNATURES =
    "\r\nVakuutan, ett\x84 yll\x84 luetellut yhteydet on pidetty todisteen s\x84\x84nt\x94jen "
    "mukaisesti\r\n"
    "ja ett\x84 niiden QSL-kortit ovat tarkastettavissa.\r\n\r\n"
    "P\x84iv\x84ys " +
    repeat('_', 20) + "   Allekirjoitus " + repeat('_', 32) + "\r\n\r\nTarkastaneet:\r\n\r\n" +
    repeat('_', 32) + "   " + repeat('_', 32) + "\r\n\f";

class Application : public ::testing::Test {
 protected:
  void SetUp() override {
    registry = register_of(
        "101Aura\r\n102Eura\r\n150>189Vanha\r\n189Turku\r\n206Helsinki\r\n207Espoo\r\n");
    set = certificates_of(
        "Todiste OHCA\r\nOH1 Kaikki\r\nOH2 1\r\nYht. 3\r\n"
        "Todiste Revontuli\r\nYhteydet alkaen 1.1.2020\r\nTaajuusalue \xF2 144 MHz\r\nOH2 2\r\n",
        registry);
    clear_log_book(book, 1735732800);  // 1.1.2025
    FILE* in = stream_of(
        "<CALL:5>OH1BB<QSO_DATE:8>20240110<BAND:3>20m<MODE:2>CW<STATE:3>101<QSL_RCVD:1>Y"
        "<MY_STATE:3>206<EOR>"
        "<CALL:5>OH1AA<QSO_DATE:8>20240105<BAND:3>40m<MODE:3>SSB<STATE:3>101<QSL_RCVD:1>Y"
        "<MY_STATE:3>206<EOR>"
        "<CALL:5>OH1CC<QSO_DATE:8>20240107<BAND:3>80m<MODE:3>SSB<STATE:3>150<QSL_RCVD:1>Y"
        "<MY_STATE:3>206<EOR>"
        "<CALL:5>OH2ZZ<QSO_DATE:8>20240108<BAND:2>2m<MODE:3>SSB<STATE:3>206<PROP_MODE:3>AUR"
        "<QSL_RCVD:1>Y<MY_STATE:3>206<EOR>"
        "<CALL:5>OH2AB<QSO_DATE:8>20240109<BAND:4>70cm<MODE:2>CW<STATE:3>207<PROP_MODE:3>AUE"
        "<LOTW_QSL_RCVD:1>Y<MY_STATE:3>206<EOR>"
        "<CALL:5>OH2AC<QSO_DATE:8>20191231<BAND:2>2m<MODE:3>SSB<STATE:3>206<PROP_MODE:3>AUR"
        "<QSL_RCVD:1>Y<MY_STATE:3>206<EOR>"
        "<CALL:5>OH1DD<QSO_DATE:8>20240111<BAND:3>20m<MODE:2>CW<STATE:3>102<MY_STATE:3>206<EOR>");
    read_log(book, registry, in, "LOKI.ADI");
    fclose(in);
    finish_log_book(book);
    who = applicant{"OH2XYZ", "Matti Meik\x84l\x84inen", "Esimerkkitie 1", "00100 Helsinki",
                    current_slot_of_number(registry, 206)};
  }
  std::string application(int certificate) {
    return written_by([&](FILE* out) {
      print_application(out, book, registry, set.certificates[certificate], who, tables);
    });
  }
  std::string applicant_lines() {
    return "TODISTEHAKEMUS\r\n\r\n" + labelled("Tunnus", "OH2XYZ") +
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

TEST_F(Application, AMunicipalityCertificateDistrictByDistrict) {
  // Aura's earliest confirmed contact is OH1AA's, Turku counts by its former number, Helsinki's
  // earliest is of 2019; Eura is worked only. Within a district the lines go by call.
  std::string expected =
      applicant_lines() + "\r\n" + labelled("Todiste", "OHCA") +
      labelled("Yhteydet alkaen", "0.0.0") + labelled("L\x84hetelaji", "Mik\x84 tahansa") +
      labelled("Taajuusalue", "Mik\x84 tahansa") + labelled("Oma OH-piiri", "OH2") +
      labelled("Haettava luokka", "Ei viel\x84 saavutettu") + HEADING;
  expected += "\r\nOH0\r\nOH0: 0 kuntaa, vaaditaan   0\r\n";
  expected += "\r\nOH1\r\n" + contact("101 Aura", "OH1AA", "5.1.2024", "40m", "SSB") +
              contact("189 Turku", "OH1CC", "7.1.2024", "80m", "SSB") +
              "OH1: 2 kuntaa, vaaditaan   3\r\n";
  expected += "\r\nOH2\r\n" + contact("207 Espoo", "OH2AB", "9.1.2024", "70cm", "CW") +
              contact("206 Helsinki", "OH2AC", "31.12.2019", "2m", "SSB") +
              "OH2: 2 kuntaa, vaaditaan   1\r\n";
  for (int district = 3; district <= 9; district++) {
    std::string oh = "OH" + std::to_string(district);
    expected += "\r\n" + oh + "\r\n" + oh + ": 0 kuntaa, vaaditaan   0\r\n";
  }
  expected += "\r\nYht.: 4 kuntaa, vaaditaan   3\r\n" + SIGNATURES;
  EXPECT_EQ(application(0), expected);
}

TEST_F(Application, AnAuroraCertificateInOneList) {
  // The 2019 contact is before the certificate's date; the other two reach the OH2 minimum,
  // Helsinki's as the one contact allowed from the own municipality itself, listed last.
  std::string expected = applicant_lines() + "\r\n" + labelled("Todiste", "Revontuli") +
                         labelled("Yhteydet alkaen", "1.1.2020") +
                         labelled("L\x84hetelaji", "Mik\x84 tahansa") +
                         labelled("Taajuusalue", "\xF2 144 MHz") + labelled("Oma OH-piiri", "OH2") +
                         labelled("Haettava luokka", "Saavutettu") + HEADING + "\r\n" +
                         contact("207 Espoo", "OH2AB", "9.1.2024", "70cm", "CW") +
                         contact("206 Helsinki", "OH2ZZ", "8.1.2024", "2m", "SSB  (oma kunta)") +
                         "\r\nYht.: 2 kuntaa, vaaditaan   2 (OH2)\r\n" + SIGNATURES;
  EXPECT_EQ(application(1), expected);
}

struct own_file_case {
  const char* what;
  std::string file;
  const char* call;
  const char* post_office;
  int municipality;
};

TEST(OwnStation, ReadsTheKeywordLinesInBothEncodings) {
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
  EXPECT_STREQ(station.texts[OWN_NAME], "Matti Meik\x84l\x84inen");
}

TEST(OwnStation, WritesWhatItReads) {
  own_station station{};
  copy_bounded(station.texts[OWN_CALL], OWN_TEXT_CAPACITY, "OH2XYZ");
  copy_bounded(station.texts[OWN_NAME], OWN_TEXT_CAPACITY, "Matti Meik\x84l\x84inen");
  station.municipality = 49;
  char text[512];
  size_t length = own_station_text(station, text, sizeof text);
  EXPECT_EQ(std::string(text, length),
            "Tunnus: OH2XYZ\r\nNimi: Matti Meik\x84l\x84inen\r\nOsoite: \r\n"
            "Postitoimipaikka: \r\nKunta: 049\r\n");
  own_station again;
  FILE* in = stream_of(std::string(text, length));
  load_own_station(again, in);
  fclose(in);
  EXPECT_STREQ(again.texts[OWN_NAME], station.texts[OWN_NAME]);
  EXPECT_EQ(again.municipality, 49);
}

}  // namespace
