// Every fixed text of the screen and the reports, held against one run of the whole program on
// the sample data. The texts are written here in UTF-8, copied from where they are defined for
// the program rather than retyped, and turned into code page 437 for the comparison, so that a
// word misspelt in the program (or in a hand-written expectation) fails here.
#include <gtest/gtest.h>

#include <cstdarg>

#include "dialogue/startup.h"
#include "scripted_console.h"
#include "support.h"

namespace {

// printf into code page 437: the format is UTF-8 as written below, the arguments ASCII.
std::string cp437_format(const char* utf8_format, ...) __attribute__((format(printf, 1, 2)));
std::string cp437_format(const char* utf8_format, ...) {
  // Only the format is converted, and before the arguments go in, so a %s argument that is already
  // in code page 437, as in the menu lines below, is not converted a second time. The % directives
  // are ASCII and come through unchanged.
  std::string format = cp437_of_utf8(utf8_format);
  // vsnprintf cuts a result longer than 255 bytes, so a longer expected text needs a larger
  // buffer.
  char text[256];
  va_list arguments;
  va_start(arguments, utf8_format);
  vsnprintf(text, sizeof text, format.c_str(), arguments);
  va_end(arguments);
  return text;
}

std::string cp437_text(const char* utf8) {
  return cp437_of_utf8(utf8);
}

const char MARGIN[] = "     ";
const int LABEL_WIDTH = 17;

// One row label of a requirement table.
std::string label_cell(const char* label) {
  char format[16];
  // The doubled %% survives this first pass: with LABEL_WIDTH 17 the result is ║%-17s│, eight
  // bytes with its terminator once the borders are single code page 437 bytes.
  snprintf(format, sizeof format, cp437_text("║%%-%ds│").c_str(), LABEL_WIDTH);
  char cell[64];
  // The label is converted before padding because %-17s counts bytes. "Lähetelaji" is 10 bytes
  // here and gets 7 spaces; in UTF-8 it would be 11 bytes and get 6.
  snprintf(cell, sizeof cell, format, cp437_text(label).c_str());
  return cell;
}

// The order matters: output() uses the value as an index into outputs_, which SetUpTestSuite fills
// by plain numbers from 0 to 4.
enum class where { screen, list, former, requirements, screen_without_files };

struct expected_text {
  where place;
  // Already in code page 437, since it is searched for in the program's raw output.
  std::string bytes;
};

// The program on the sample data, taken through every message and every report.
class WholeRun : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the tests share the stored results and none
  // of them runs the program itself.
  static void SetUpTestSuite() {
    scripted_console& con = *new scripted_console;
    // Every former municipality of the sample has a known successor: one more without.
    con.data_files["OHCS.TXT"] =
        file_contents(KUNNAT_EXAMPLES_DIR "/OHCS.TXT") + "999>Tuntematon\r\n";
    con.data_files["OHCAS.TXT"] = file_contents(KUNNAT_EXAMPLES_DIR "/OHCAS.TXT");
    // A file that already exists, so that naming it brings up the overwrite question.
    con.outputs["OLD.TXT"] = "old";
    con.unopenable["prn"] = true;
    con.unopenable["LOCKED.TXT"] = true;
    // Keys in the order the program asks for them. "kk" picks the municipality list and then the
    // printer, which cannot be opened; "kt" picks the list and then a file, whose name ends at \r.
    // A lone space answers the wait for a key after a message, and the "e" after OLD.TXT declines
    // to overwrite. The last steps write one report each before "x" quits.
    for (const char* step : {"a", " ", "kk", " ", "ktA+B\r", " ", "ktOLD.TXT\re", "ktLOCKED.TXT\r",
                             " ", "ktK.TXT\r", "etE.TXT\r", "ttT.TXT\r", "x"}) {
      con.type(step);
      con.pause();
    }
    run_program(con);
    // The results are copied out before the console is deleted.
    outputs_[0] = con.screen;
    outputs_[1] = con.outputs["K.TXT"];
    outputs_[2] = con.outputs["E.TXT"];
    outputs_[3] = con.outputs["T.TXT"];
    delete &con;

    scripted_console empty_requirements;
    // OHCAS.TXT is present but empty here, so the requirements report is still written and holds
    // just its notice. The next run has no OHCAS.TXT at all.
    empty_requirements.data_files["OHCS.TXT"] = "101A\r\n";
    empty_requirements.data_files["OHCAS.TXT"] = "";
    empty_requirements.type("ttT.TXT\rx");
    run_program(empty_requirements);
    no_certificates_ = empty_requirements.outputs["T.TXT"];

    scripted_console no_requirements;
    no_requirements.data_files["OHCS.TXT"] = "101A\r\n";
    no_requirements.type("x");
    run_program(no_requirements);
    scripted_console no_files;
    // With no data files the run ends abnormally and writes to stderr. Capturing must start before
    // the run and be collected after it, so run_program has to return here rather than end the
    // process.
    testing::internal::CaptureStderr();
    run_program(no_files);
    abnormal_end_ = testing::internal::GetCapturedStderr();
    // Both screens are joined because each of these two runs lacks a different file; a text may
    // come from either.
    outputs_[4] = no_requirements.screen + no_files.screen;
  }

  static const std::string& output(where place) { return outputs_[static_cast<int>(place)]; }

  // Static because SetUpTestSuite has no fixture object and gtest makes a new one for each test.
  static std::string outputs_[5];
  static std::string no_certificates_;
  static std::string abnormal_end_;
};

std::string WholeRun::outputs_[5];
std::string WholeRun::no_certificates_;
std::string WholeRun::abnormal_end_;

TEST_F(WholeRun, ShowsEveryTextOfTheScreenAsWritten) {
  const char* const menu_texts[] = {
      "Awardianomus (ohjelmoimatta)",
      "Entisten kuntien kelpoisuus nykykuntina",
      "Kuntaluettelo (nykyiset kunnat)",
      "Oman aseman tiedot (ohjelmoimatta)",
      "Todistevaatimukset (Kunta- ja Revontulitodisteet)",
      "Workkimistiedot (ohjelmoimatta)",
      "Lopeta",
  };
  // Runs parallel to menu_texts: the key at a position belongs to the text at the same position.
  const char keys[] = "AEKOTWX";
  std::string menu;
  // The whole menu becomes one string, so the search also proves the order of the lines and that
  // nothing stands between them. The first line comes out as two spaces, A, two spaces and the
  // text.
  for (int i = 0; i < 7; i++) {
    menu += cp437_format(" %2c  %s\r\n", keys[i], cp437_text(menu_texts[i]).c_str());
  }
  menu += cp437_text("\r\n    Valinta: ");

  // The numbers 498 and 6 are the counts for the sample data, including the line added in
  // SetUpTestSuite, and change with it.
  const expected_text texts[] = {
      {where::screen, cp437_format("Luin %d kuntaa\r\n", 498)},
      {where::screen, cp437_format("Luin tiedot %d kuntatodisteesta\r\n\n", 6)},
      {where::screen, menu},
      {where::screen, cp437_format("%c\r\n", 'A')},
      {where::screen, cp437_text("Valitan, ohjelmoija on laiskotellut!") + "\r\n" +
                          cp437_text("Näppää jotain ...")},
      {where::screen, cp437_text("\r\nKirjoittimelle vai Tiedostoksi? K/T ")},
      {where::screen, cp437_text("Anna tiedostolle nimi: ")},
      {where::screen, cp437_text("En kelpuuta tiedoston nimeä!")},
      {where::screen,
       cp437_format("Tiedosto '%s' ennestään! Saanko kirjoittaa päälle? K/E ", "OLD.TXT")},
      {where::screen, cp437_text("Kirjoitin on kateissa!")},
      {where::screen, cp437_format("Tiedoston '%s' avaaminen ei onnistu!", "LOCKED.TXT")},
      {where::screen_without_files, cp437_text("Tiedot todisteista puuttuvat\n\r")},
      {where::screen_without_files, cp437_text("OHCS.TXT kateissa\n")},
  };
  for (const expected_text& text : texts) {
    // This is a search, so a text may stand anywhere in its output and the order of the table
    // proves nothing.
    EXPECT_NE(output(text.place).find(text.bytes), std::string::npos) << text.bytes;
  }
  // Compared whole, so nothing else may reach stderr.
  EXPECT_EQ(abnormal_end_, "Abnormal program termination\r\n");
}

TEST_F(WholeRun, PrintsEveryTextOfTheReportsAsWritten) {
  const expected_text texts[] = {
      {where::list, cp437_format("%s%s", MARGIN, "SUOMEN KUNNAT")},
      {where::list, cp437_format("sivu %d\r\n\r\n", 2)},
      {where::list, cp437_format("%s%s", MARGIN, "OH4") + cp437_text(" (jatkuu)")},
      {where::list, cp437_format("\r\n%s%s\r\n\r\n", MARGIN, cp437_format("OH%d", 9).c_str())},
      {where::former, cp437_text("ENTISET KUNNAT HYVÄKSYTÄÄN SEURAAVASTI")},
      {where::former, cp437_text("Entinen")},
      {where::former, cp437_text(" --> Nykyinen\r\n\r\n")},
      {where::former, cp437_text(" --> ???\r\n")},
      {where::requirements, label_cell("Todiste")},
      {where::requirements, label_cell("Yhteydet alkaen")},
      {where::requirements, label_cell("Työskentelyluokka")},
      {where::requirements, label_cell("Lähetelaji")},
      {where::requirements, label_cell("Taajuusalue")},
      {where::requirements, label_cell("Vähimmäismäärät")},
      {where::requirements, label_cell("eri OH-piireistä")},
      {where::requirements, label_cell("kuntia yhteensä")},
      {where::requirements, label_cell("Luokka")},
      {where::requirements, label_cell("oma OH-piiri")},
      {where::requirements, label_cell("OH0")},
      {where::requirements, label_cell("OH9")},
      {where::requirements, label_cell("Yht.")},
      {where::requirements, cp437_text("Perusluokka")},
      {where::requirements, cp437_text("Mikä tahansa")},
      {where::requirements, cp437_text("CW")},
      {where::requirements, cp437_text("≥ 144 MHz")},
      {where::requirements, cp437_text("≥ 432 MHz")},
      {where::requirements, cp437_text("III  II   I")},
      {where::requirements, cp437_format("%d.%d.%d", 1, 1, 1974)},
      {where::requirements,
       cp437_text("\r\n\r\nKaikki yhteydet on pidettävä samasta OH-piiristä.")},
      {where::requirements,
       cp437_text("\r\nVain yhdessä yhteydessä saa oma kunta olla sama kuin vasta-aseman kunta.")},
  };
  for (const expected_text& text : texts) {
    EXPECT_NE(output(text.place).find(text.bytes), std::string::npos) << text.bytes;
  }
  const std::string& list = output(where::list);
  // The endings differ: the list closes with a bare \r before the form feed, the requirements with
  // \r\n.
  EXPECT_EQ(list.substr(list.size() - 2), cp437_text("\r\f"));
  const std::string& requirements = output(where::requirements);
  EXPECT_EQ(requirements.substr(requirements.size() - 3), cp437_text("\r\n\f"));
  // The report's notice has an exclamation mark and ends in \r\n, unlike the screen's, which has
  // none and ends in \n\r.
  EXPECT_EQ(no_certificates_, cp437_text("Tiedot todisteista puuttuvat!\r\n"));
}

TEST(Texts, EveryForbiddenCharacterRefusesAName) {
  // Each character gets a console of its own, so one refusal cannot stand in for another.
  for (char forbidden : std::string(cp437_text("\"*+,/;<=>?[]_"))) {
    scripted_console con;
    con.data_files["OHCS.TXT"] = "101A\r\n";
    // Only the middle character varies, as in A*B, so the refusal is down to it.
    con.type(std::string("ktA") + forbidden + "B\r");
    con.pause();
    // The space answers the wait after the message; without it the x would be taken there instead
    // of quitting from the menu.
    con.type(" x");
    run_program(con);
    EXPECT_NE(con.screen.find(cp437_text("En kelpuuta tiedoston nimeä!")), std::string::npos)
        << forbidden;
  }
}

}  // namespace
