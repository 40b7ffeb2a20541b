// The menu with a log read: the own station's form and the application, on a scripted console.
#include <gtest/gtest.h>

#include "dialogue/menu.h"
#include "dialogue/own_station_form.h"
#include "program_data.h"
#include "scripted_console.h"
#include "support.h"
#include "text/ascii.h"

namespace {

// Screen text is in code page 437, where \x84 is the letter a with two dots. The tests append this
// prompt to a message to check that the program waits for a key after showing it.
const std::string WAIT = "N\x84pp\x84\x84 jotain ...";
// What the scripted console records when a key is refused. The tone goes into the same transcript
// as the text, so a test can check where it sounded.
const std::string BEEP = "<tone 680><delay 50><stop>";

// A small world for the form and the menu: four municipalities, two certificates and a log of two
// contacts. googletest builds the fixture anew for every test, so changes to data or con do not
// leak from one test to the next, but they do carry over between loop rounds inside a test.
class LogMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    // The register comes first because both the certificates and the log are read against it. The
    // entry 150>101 is a former municipality that counts as 101.
    data.registry = register_of("049Espoo\r\n101Aura\r\n150>101Vanha\r\n206Helsinki\r\n");
    data.requirements = certificates_of("Todiste OHCA\r\nTodiste Revontuli\r\n", data.registry);
    clear_log_book(data.book, 1735732800);  // 1.1.2025
    // The two contacts differ on purpose. The first names the own station's call and municipality
    // 206; the second gives the call as OPERATOR and has no MY_STATE, so its own district is
    // unknown until the form supplies a municipality.
    FILE* in = stream_of(
        "<CALL:5>OH1AA<STATE:3>101<QSL_RCVD:1>Y<STATION_CALLSIGN:6>OH2LOG<MY_STATE:3>206<EOR>"
        "<CALL:5>OH1AB<STATE:3>101<OPERATOR:6>OH2LOG<EOR>");
    read_log(data.book, data.registry, in, "LOKI.ADI");
    fclose(in);
    // Finishing follows the reading of the log, since it works on the contacts that the book has
    // gathered.
    finish_log_book(data.book);
    data.logs_read = true;
    clear_own_station(data.own);
  }
  // The keys are queued before the form starts, and the form then runs to its end inside this
  // call. A test that needs a break in the typing queues the earlier keys and a pause itself, and
  // passes the last keys here.
  void form(const std::string& keys) {
    con.type(keys);
    own_station_form(con, data);
  }

  scripted_console con;
  program_data data{};
};

TEST_F(LogMenu, TheFormShowsWhatTheLogTellsWhereOmatTxtIsSilent) {
  // The control byte is put straight into the data, past the form's own input. It must come out as
  // a question mark, not reach the terminal.
  copy_bounded(data.own.texts[OWN_NAME], OWN_TEXT_CAPACITY, "Matti\x07");
  form("e");
  // The whole screen is compared, so spacing counts too. Values taken from the log carry the mark
  // (lokista), while the name, set in the data, has none. The two contacts split by own district:
  // 206 gives OH2 one, and the one without MY_STATE is counted as unknown.
  EXPECT_EQ(con.screen,
            "\r\nOman aseman tiedot\r\n\r\n"
            "Tunnus            OH2LOG (lokista)\r\n"
            "Nimi              Matti?\r\n"
            "Osoite            \r\n"
            "Postitoimipaikka  \r\n"
            "Kunta             206 Helsinki (lokista)\r\n"
            "Lokit             \r\n"
            "\r\nYhteyksi\x84 2, joista Suomeen 2\r\n"
            "Omista OH-piireist\x84: OH2 1 yhteys, oma piiri ei tiedossa 1 yhteys\r\n"
            "\r\nMuutetaanko tietoja? K/E E\r\n");
  EXPECT_TRUE(con.saved.empty());
}

TEST_F(LogMenu, EnterKeepsAValueAndABadMunicipalityIsAskedAgain) {
  // The key that acknowledges the refusal drops every key typed ahead of it.
  con.type("k\rMatti\r\r\r999\r ");
  // The pause holds back the keys that follow until the refusal has been acknowledged; without it
  // 49 would be dropped with the other keys typed ahead.
  con.pause();
  // The first Enter ends the municipality and the second keeps Lokit, the sixth and last value
  // asked.
  form("49\r\r");
  std::string screen = con.take_screen();
  EXPECT_NE(screen.find("Tunnus [OH2LOG]: \r\nNimi []: Matti\r\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Kunta [206 Helsinki]: 999\r\nKuntaluettelossa ei ole sen numeroista "
                        "kuntaa!\r\n" +
                        WAIT + "\r\nKunta [206 Helsinki]: 49\r\n"),
            std::string::npos)
      << screen;
  // Enter on a value proposed from the log writes it to the file, so OH2LOG is saved. The number
  // is padded to three digits, 49 becoming 049, and the empty Lokit gets no line.
  EXPECT_EQ(con.saved["OMAT.TXT"],
            "Tunnus: OH2LOG\r\nNimi: Matti\r\nOsoite: \r\nPostitoimipaikka: \r\nKunta: 049\r\n");
  EXPECT_EQ(data.own.municipality, 49);
  // The contact without MY_STATE now counts in the own district of Espoo, OH0.
  EXPECT_EQ(data.book.station_group, 0);
}

TEST_F(LogMenu, EnterKeepsTheFilesOwnNumberAndATypedControlIsNoControl) {
  data.own.municipality = 150;  // a former municipality, counted as Aura
  // The literal is split because a hex escape takes every hex digit after it: \x07B in one piece
  // would be the single character \x7B. A control that is typed is dropped, whereas one already in
  // the data is shown as a question mark.
  form(
      "k\rA\x07"
      "B\r\r\r\r\r");
  std::string screen = con.take_screen();
  EXPECT_NE(screen.find("Kunta             150 Vanha\r\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Kunta [150 Vanha]: \r\n"), std::string::npos);
  EXPECT_NE(screen.find("Nimi []: AB\r\n"), std::string::npos) << "no bell, nor its echo";
  // The former number is saved as it stands, 150, and not as the 101 it counts as.
  EXPECT_EQ(con.saved["OMAT.TXT"],
            "Tunnus: OH2LOG\r\nNimi: AB\r\nOsoite: \r\nPostitoimipaikka: \r\nKunta: 150\r\n");
}

TEST_F(LogMenu, ACallMustLookLikeOneAndAMunicipalityBeKnownByItsNumberOrName) {
  con.type("koh2 x\r ");
  con.pause();
  // Four Enters take the call, name, address and post town; the misspelt municipality is then
  // refused and the space acknowledges that. The call is echoed as typed but saved in capitals.
  con.type("oh2abc/p\r\r\r\rHelsinky\r ");
  con.pause();
  // A beginning that one municipality has is its name.
  form("hels\r\r ");
  std::string screen = con.take_screen();
  EXPECT_NE(screen.find("Tunnus [OH2LOG]: oh2 x\r\nAnna tunnus kirjaimin ja numeroin, esimerkiksi "
                        "OH2XYZ\r\n" +
                        WAIT + "\r\nTunnus [OH2LOG]: oh2abc/p\r\n"),
            std::string::npos)
      << screen;
  EXPECT_NE(
      screen.find("Kunta [206 Helsinki]: Helsinky\r\nKuntaluettelossa ei ole kuntaa nimelt\x84 "
                  "'Helsinky'. L\x84himm\x84t: 206 Helsinki\r\n" +
                  WAIT + "\r\nKunta [206 Helsinki]: hels\r\n"),
      std::string::npos)
      << screen;
  EXPECT_EQ(con.saved["OMAT.TXT"],
            "Tunnus: OH2ABC/P\r\nNimi: \r\nOsoite: \r\nPostitoimipaikka: \r\nKunta: 206\r\n");
}

TEST_F(LogMenu, NothingChangedNothingWritten) {
  // The file must hold the call and the municipality for this to be no change. Were either absent,
  // Enter would accept the log's value and that would be written.
  FILE* in = stream_of("Tunnus: OH2XYZ\r\nNimi: Matti\r\nKunta: 206\r\n");
  load_own_station(data.own, in);
  fclose(in);
  form("k\r\r\r\r\r\r ");
  EXPECT_TRUE(con.saved.empty());
  EXPECT_NE(con.take_screen().find("Et muuttanut tietoja: OMAT.TXT on ennallaan\r\n" + WAIT),
            std::string::npos);
}

TEST_F(LogMenu, EscOrTheEndOfInputGivesUpTheFormAndSavesNothing) {
  // The first keys stop with Esc in the middle of the name. The second finish the name and the
  // address and then run out at the post town, so even a completed value must not reach data.own
  // before the form is through.
  for (const char* keys : {"k\rMat\x1b", "k\rMatti\r\r"}) {
    form(keys);
    EXPECT_TRUE(con.saved.empty()) << keys;
    EXPECT_STREQ(data.own.texts[OWN_NAME], "");
  }
}

TEST_F(LogMenu, AFailedSaveLeavesTheDataAsTheyWere) {
  // The check made before the questions still succeeds here; it is the write after the last answer
  // that fails. The second round relies on the first having left the data untouched.
  for (save_result answer : {save_result::failed, save_result::not_a_regular_file}) {
    con.save_answer = answer;
    form("k\rMatti\r\r\r\r\r ");
    EXPECT_STREQ(data.own.texts[OWN_NAME], "");
    // Accepting 206 would have given the station its district, so this shows that the book is not
    // regrouped when the save fails.
    EXPECT_EQ(data.book.station_group, OWN_DISTRICT_UNKNOWN);
  }
  std::string screen = con.take_screen();
  EXPECT_NE(screen.find("Tiedoston OMAT.TXT kirjoittaminen ei onnistunut!\r\n" + WAIT),
            std::string::npos);
  EXPECT_NE(screen.find("OMAT.TXT ei ole tavallinen tiedosto: en kirjoita sen p\x84\x84lle!"),
            std::string::npos);
}

TEST_F(LogMenu, AFileThatCannotBeReplacedIsToldBeforeAnyValueIsAsked) {
  // This is the answer to the check made before the questions, as opposed to save_answer, which is
  // given when the file is written.
  con.check_answer = save_result::not_a_regular_file;
  form("k");
  std::string screen = con.take_screen();
  EXPECT_NE(screen.find("Muutetaanko tietoja? K/E K\r\n"
                        "OMAT.TXT ei ole tavallinen tiedosto: en kirjoita sen p\x84\x84lle!\r\n" +
                        WAIT),
            std::string::npos)
      << screen;
  // The list of values also has the word Tunnus, but the bracket after it belongs to the question
  // alone.
  EXPECT_EQ(screen.find("Tunnus ["), std::string::npos) << "no value is asked";
  EXPECT_TRUE(con.saved.empty());
}

// A console where another program changes OMAT.TXT while the form is open: when the form
// reads its second key (the first is K), it leaves now there, or removes it (null).
class racing_console : public scripted_console {
 public:
  // Only the pointer is kept, so the text must outlive the console.
  explicit racing_console(const char* now) : now_(now) {}
  int next_key() override {
    // By the second key the form has read the file and shown it, but has no answer yet. The change
    // therefore falls between the form's reading and its saving, and the equality makes it happen
    // once.
    if (++keys_read_ == 2) {
      if (now_ != nullptr) {
        write_as_another_program("OMAT.TXT", now_);
      } else {
        data_files.erase("OMAT.TXT");
      }
    }
    return scripted_console::next_key();
  }

 private:
  const char* now_;
  int keys_read_ = 0;
};

struct another_program_case {
  const char* what;
  const char* at_start;  // null: no OMAT.TXT when the program started
  const char* now;       // what another program left there while O was open; null: removed
  const char* saved;     // null: nothing is written
  std::string told;
};

TEST_F(LogMenu, AFileChangedWhileTheFormIsOpenGetsTheUsersChangesAndKeepsTheOthers) {
  const std::string READ_AGAIN =
      "OMAT.TXT oli muuttunut: luin sen uudelleen ja muutin vain antamasi tiedot\r\n"
      "Tiedot tallennettu tiedostoon OMAT.TXT\r\n" +
      WAIT;
  // Four bytes over OWN_FILE_MAX, as a comment line that holds no value. It is a named string
  // because the case below keeps a pointer into it.
  const std::string too_long = "# " + repeat('x', OWN_FILE_MAX) + "\r\n";
  // The user types just a name, but Enter on a value that the starting file lacks accepts the
  // log's value, and that counts as a change too. In the second case OH2LOG is thus added, while
  // 206 was in the file and was left alone, so the other program's 049 stands. When the file
  // vanishes, the name is the sole change, and the other lines are written empty. Line ends follow
  // the file found at saving.
  const another_program_case cases[] = {
      {"an editor added a line and a value", "Tunnus: OH2XYZ\r\nKunta: 206\r\n",
       "Tunnus: OH2XYZ\r\n# puhelin 040 123\r\nOsoite: Tie 1\r\nKunta: 206\r\n",
       "Tunnus: OH2XYZ\r\nNimi: Matti\r\n# puhelin 040 123\r\nOsoite: Tie 1\r\nKunta: 206\r\n",
       READ_AGAIN},
      {"both changed the name: the user's is the one typed", "Nimi: Vanha\r\nKunta: 206\r\n",
       "Nimi: Pekka\nKunta: 049\n", "Tunnus: OH2LOG\nNimi: Matti\nKunta: 049\n", READ_AGAIN},
      {"a file appeared where none was", nullptr, "Osoite: Tie 1\r\n",
       "Tunnus: OH2LOG\r\nNimi: Matti\r\nOsoite: Tie 1\r\nKunta: 206\r\n", READ_AGAIN},
      {"the file vanished", "Tunnus: OH2XYZ\r\nNimi: Vanha\r\nKunta: 206\r\n", nullptr,
       "Tunnus: \r\nNimi: Matti\r\nOsoite: \r\nPostitoimipaikka: \r\nKunta: \r\n", READ_AGAIN},
      {"the other program made the same change", "Tunnus: OH2XYZ\r\nKunta: 206\r\n",
       "Tunnus: OH2XYZ\r\nNimi: Matti\r\nKunta: 206\r\n", nullptr,
       "Et muuttanut tietoja: OMAT.TXT on ennallaan\r\n" + WAIT},
      {"the file grew too long to be kept", "Tunnus: OH2XYZ\r\n", too_long.c_str(), nullptr,
       "OMAT.TXT on liian pitk\x84: muuta sit\x84 tekstieditorilla!\r\n" + WAIT},
  };
  for (const another_program_case& c : cases) {
    // This console hides the fixture's, so the form is called directly below: form() would use the
    // other one. A new console for each case starts with no files, no saves and a key count of
    // zero.
    racing_console con(c.now);
    if (c.at_start != nullptr) {
      con.data_files["OMAT.TXT"] = c.at_start;
    }
    // Loading also has to forget the values of the case before. With no file, as in the third
    // case, the log's 206 must be proposed and not the 049 left by the second.
    load_own_station_file(con, data);
    con.type("k\rMatti\r\r\r\r\r ");
    own_station_form(con, data);
    std::string screen = con.take_screen();
    EXPECT_NE(screen.find(c.told), std::string::npos) << c.what << "\n" << screen;
    if (c.saved == nullptr) {
      // count is used because indexing the map would itself create an entry.
      EXPECT_EQ(con.saved.count("OMAT.TXT"), 0u) << c.what;
    } else {
      EXPECT_EQ(con.saved["OMAT.TXT"], c.saved) << c.what;
    }
  }
}

TEST_F(LogMenu, TheFormShowsTheFileAsAnotherProgramLeftItAndItsOwnSaveIsNoChange) {
  con.data_files["OMAT.TXT"] = "Tunnus: OH2XYZ\r\nNimi: Vanha\r\n";
  load_own_station_file(con, data);
  con.write_as_another_program("OMAT.TXT", "Tunnus: OH2XYZ\r\n# oma rivi\r\nNimi: Pekka\r\n");
  // A change made before the form opens is picked up on opening, so it is shown as the current
  // value and not reported as a change made meanwhile. The address is the one value typed; 206 is
  // saved as well because the file has no Kunta line.
  form("k\r\rTie 1\r\r\r\r ");
  std::string screen = con.take_screen();
  EXPECT_NE(screen.find("Nimi              Pekka\r\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Nimi [Pekka]: \r\n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("OMAT.TXT oli muuttunut"), std::string::npos) << screen;
  EXPECT_EQ(con.saved["OMAT.TXT"],
            "Tunnus: OH2XYZ\r\n# oma rivi\r\nNimi: Pekka\r\nOsoite: Tie 1\r\nKunta: 206\r\n");

  // Once the program has written it, the file is the one it knows: nothing is read again.
  form("k\r\r\rPL 5\r\r\r ");
  screen = con.take_screen();
  EXPECT_EQ(screen.find("OMAT.TXT oli muuttunut"), std::string::npos) << screen;
  // A new line goes in at its keyword's place in the fixed order, here between Osoite and Kunta,
  // and the user's own comment line stays where it was.
  EXPECT_EQ(con.saved["OMAT.TXT"],
            "Tunnus: OH2XYZ\r\n# oma rivi\r\nNimi: Pekka\r\nOsoite: Tie 1\r\n"
            "Postitoimipaikka: PL 5\r\nKunta: 206\r\n");

  // A file that grew too long meanwhile is told at once; one made short again can be changed.
  con.write_as_another_program("OMAT.TXT", "# " + repeat('x', OWN_FILE_MAX) + "\r\n");
  form("k");
  EXPECT_NE(con.take_screen().find("OMAT.TXT on liian pitk\x84"), std::string::npos);
  con.write_as_another_program("OMAT.TXT", "Nimi: Pekka\r\n");
  form("k\r\r\r\r\r\r ");
  // Enter was pressed throughout, yet the file is written: it lacked the call and the
  // municipality, and both came from the log.
  EXPECT_EQ(con.saved["OMAT.TXT"], "Tunnus: OH2LOG\r\nNimi: Pekka\r\nKunta: 206\r\n");
}

// The console of a terminal whose text is UTF-8.
class utf8_console : public scripted_console {
 public:
  // Keys and screen stay in code page 437 in these tests; this answer bears on how the file is
  // written.
  bool is_utf8() override { return true; }
};

TEST_F(LogMenu, AnAsciiFileIsWrittenInTheTerminalsCodesetAndOtherFilesInTheirOwn) {
  struct codeset_case {
    const char* what;
    bool utf8_terminal;
    const char* file;
    std::string saved;
  };
  // Plain ASCII does not tell its codeset, so the terminal decides: the typed \x84 is saved as C3
  // A4 or as 84. The bytes 8E 84 cannot be UTF-8, as no character begins with 8E, so that file
  // stays in code page 437 whatever the terminal.
  const codeset_case cases[] = {
      {"ASCII, UTF-8 terminal", true, "Tunnus: OH2XYZ\nKunta: 206\n",
       "Tunnus: OH2XYZ\nNimi: M\xC3\xA4ki\nKunta: 206\n"},
      {"ASCII, another terminal", false, "Tunnus: OH2XYZ\nKunta: 206\n",
       "Tunnus: OH2XYZ\nNimi: M\x84ki\nKunta: 206\n"},
      {"code page 437, UTF-8 terminal", true, "Tunnus: OH2XYZ\nKunta: 206 \x8E\x84\n",
       "Tunnus: OH2XYZ\nNimi: M\x84ki\nKunta: 206 \x8E\x84\n"},
      {"none yet, UTF-8 terminal: code page 437 as ever", true, nullptr,
       "Tunnus: OH2LOG\r\nNimi: M\x84ki\r\nOsoite: \r\nPostitoimipaikka: \r\nKunta: 206\r\n"},
  };
  for (const codeset_case& c : cases) {
    utf8_console utf8;
    scripted_console other;
    // A reference, not a copy: a copy would be a plain scripted_console and lose the override of
    // is_utf8.
    scripted_console& con = c.utf8_terminal ? utf8 : other;
    if (c.file != nullptr) {
      con.data_files["OMAT.TXT"] = c.file;
    }
    load_own_station_file(con, data);
    con.type("k\rM\x84ki\r\r\r\r\r ");
    own_station_form(con, data);
    EXPECT_EQ(con.saved["OMAT.TXT"], c.saved) << c.what;
  }
}

TEST_F(LogMenu, TheFormTellsOfALineInNeitherUtf8NorCodePage437) {
  struct shown_case {
    const char* what;
    const char* file;
    std::string shown;  // found on O's screen
    bool told;          // whether the line is named
  };
  // E4 followed by k is broken UTF-8, since E4 must be followed by two continuation bytes. Such a
  // value is shown with its byte unchanged, while the UTF-8 name is turned into code page 437 for
  // the screen.
  const shown_case cases[] = {
      {"Latin-1", "Tunnus: OH2XYZ\r\nNimi: M\xE4kinen\r\n", "Nimi              M\xE4kinen\r\n",
       true},
      {"code page 437", "Tunnus: OH2XYZ\r\nNimi: M\x84kinen\r\n",
       "Nimi              M\x84kinen\r\n", false},
      {"UTF-8", "Nimi: M\xC3\xA4kinen\r\n", "Nimi              M\x84kinen\r\n", false},
      {"a line that only begins with a keyword is the user's", "Nimimerkki: Pete\r\n",
       "Nimi              \r\n", false},
  };
  for (const shown_case& c : cases) {
    scripted_console con;
    con.data_files["OMAT.TXT"] = c.file;
    load_own_station_file(con, data);
    con.type("e");
    own_station_form(con, data);
    std::string screen = con.take_screen();
    EXPECT_NE(screen.find(c.shown), std::string::npos) << c.what << "\n" << screen;
    const std::string told =
        "Rivi 2 ei ole UTF-8:aa eik\x84 koodisivua 437: tallenna OMAT.TXT UTF-8:na\r\n";
    // Comparing the two truth values also fails a case where the message appears without cause.
    EXPECT_EQ(screen.find(told) != std::string::npos, c.told) << c.what << "\n" << screen;
  }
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
    // The texts are set directly, which skips the checks the form makes on typed values, as a file
    // written by hand would.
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
  // The first try presses 9, which is not on the list, and leaves with Esc; the second picks 1,
  // then T in the viewer and a file name. The literal is split because the a after \x1b would be
  // read as part of the escape.
  con.type(
      "a9\x1b"
      "a1tHAKEMUS.TXT\rx");
  main_menu(con, data);
  std::string screen = con.take_screen();
  const std::string choice = "A\r\n\r\n  1  OHCA\r\n  2  Revontuli\r\n\r\nMille todisteelle? ";
  // The refused 9 leaves a tone and no echo, so the next thing in the transcript is the Esc.
  EXPECT_NE(screen.find(choice + BEEP + "\x1b\r\n<clear>"), std::string::npos) << screen;
  EXPECT_NE(screen.find(choice + "1\r\n<clear>"), std::string::npos) << "the viewer";
  EXPECT_NE(screen.find("Anna tiedostolle nimi: HAKEMUS.TXT\r\n<clear>"), std::string::npos);
  ASSERT_EQ(con.outputs.count("HAKEMUS.TXT"), 1u);
  // The file is written with the console's own line end, while the printed application in the next
  // test has CR LF.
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
  // Three controls become three question marks; the printable [2J after the escape byte stays,
  // harmless without it.
  copy_bounded(data.own.texts[OWN_ADDRESS], OWN_TEXT_CAPACITY, "Tie\f1\x1b[2J\a");
  con.type("a1kx");  // printed from the viewer
  main_menu(con, data);
  ASSERT_EQ(con.outputs.count("prn"), 1u);
  const std::string& application = con.outputs["prn"];
  EXPECT_NE(application.find("Osoite            Tie?1?[2J?\r\n"), std::string::npos);
  // The label column is 18 wide, so with 61 letters the line ends at 79 characters.
  EXPECT_NE(application.find("Nimi              " + repeat('N', 61) + "\r\n"), std::string::npos);
  EXPECT_EQ(application.find_first_of("\x07\x1b"), std::string::npos);
  // The only form feed is the one that ends the application.
  EXPECT_EQ(application.find('\f'), application.size() - 1);
}

}  // namespace

namespace {

TEST_F(LogMenu, TheFormShowsAndEditsTheLogsLineLikeItsOtherValues) {
  con.data_files["OMAT.TXT"] = "Tunnus: OH2XYZ\r\nLokit: a.adi; b.adi\r\n";
  load_own_station_file(con, data);
  // Five Enters pass the values before Lokit, which is asked last.
  form("k\r\r\r\r\rc.adi\r ");
  std::string screen = con.take_screen();
  EXPECT_NE(screen.find("Lokit             a.adi; b.adi\r\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Lokit [a.adi; b.adi]: c.adi\r\n"), std::string::npos) << screen;
  // Kunta, which the file lacked, goes after the keyword before it, as ever.
  EXPECT_EQ(con.saved["OMAT.TXT"], "Tunnus: OH2XYZ\r\nKunta: 206\r\nLokit: c.adi\r\n");
}

// A memory that takes no report, as when a report would exceed the size a report may have.
class full_memory_console : public scripted_console {
 public:
  FILE* open_memory_report() override { return nullptr; }
};

TEST_F(LogMenu, WIsShownInTheViewerOnlyWhenItWasMadeWhole) {
  // The report is made in memory and shown from there, which is why no file may have been opened.
  // The keys run out in the viewer, and that must end the menu too.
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
  // The word from the viewer's row count must be absent: a report that could not be made is told
  // of, not shown in part.
  EXPECT_EQ(full.screen.find("rivit"), std::string::npos);
}

}  // namespace
