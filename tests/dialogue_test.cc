/*
 * Plays the menu and the choice of a report's destination against a scripted console. A test
 * queues its keys, calls main_menu, choose_output or a feedback function, and compares the text
 * gathered on the screen, in which tones are recorded as tags; prompts, echoes and beeps are thus
 * checked in their order. Outputs are kept by name in the console, where a test can also make a
 * name fail to open or fail to be written. A pause in the keys marks where a wait for a key stops
 * taking them.
 */
#include <gtest/gtest.h>

#include "dialogue/destination.h"
#include "dialogue/feedback.h"
#include "dialogue/menu.h"
#include "program_data.h"
#include "scripted_console.h"
#include "support.h"

namespace {

// No line end follows the message, so whatever is written after the wait comes straight behind it
// in the expected screens.
const std::string WAIT = "N\x84pp\x84\x84 jotain ...";
const std::string BEEP = "<tone 680><delay 50><stop>";
const std::string QUESTION = "\r\nKirjoittimelle vai Tiedostoksi? K/T ";
const std::string NAME_PROMPT = "Anna tiedostolle nimi: ";
// The strings are initialised from top to bottom, so WAIT has to stay above the ones built from
// it.
const std::string REFUSED = "En kelpuuta tiedoston nime\x84!\r\n" + WAIT;
// This is the menu for empty program data. The choice is echoed right after the last line's blank.
const std::string MENU =
    "<clear>"
    "  A  Awardianomus (ohjelmoimatta)\r\n"
    "  E  Entisten kuntien kelpoisuus nykykuntina\r\n"
    "  K  Kuntaluettelo (nykyiset kunnat)\r\n"
    "  O  Oman aseman tiedot (ohjelmoimatta)\r\n"
    "  T  Todistevaatimukset (Kunta- ja Revontulitodisteet)\r\n"
    "  W  Workkimistiedot (ohjelmoimatta)\r\n"
    "  X  Lopeta\r\n"
    "\r\n    Valinta: ";

TEST(Feedback, BeepAndMessageDrainingAnArrowKey) {
  scripted_console con;
  beep(con);
  EXPECT_EQ(con.take_screen(), BEEP);

  con.type_key(0);
  con.type_key(0x48);
  // The wait takes the keys up to here, so the x after it is left for read_key.
  con.pause();
  con.type("x");
  message_and_wait(con, "Viesti");
  EXPECT_EQ(con.take_screen(), "Viesti\r\n" + WAIT);
  EXPECT_EQ(con.read_key(), 'x') << "both codes of the arrow were consumed, nothing more";
  EXPECT_EQ(con.read_key(), 27) << "an ended input reads as Esc";
}

// A small x is echoed as a capital, while Esc is echoed as its own code.
TEST(Menu, QuitsWithXOrEsc) {
  program_data data{};
  for (const char* keys : {"x", "X", "\x1b"}) {
    scripted_console con;
    con.type(keys);
    main_menu(con, data);
    std::string echo = keys[0] == 27 ? "\x1b" : "X";
    EXPECT_EQ(con.screen, MENU + echo + "\r\n") << keys;
  }
}

TEST(Menu, WrongKeysBeepWithoutRedrawing) {
  program_data data{};
  scripted_console con;
  // M is an entry only with a log read.
  con.type("1qZ\tmMxx");
  // The six keys before the first x give six beeps on the same menu. That x ends the menu and the
  // second is never read.
  main_menu(con, data);
  EXPECT_EQ(con.screen, MENU + BEEP + BEEP + BEEP + BEEP + BEEP + BEEP + "X\r\n");
}

// Any key ends the wait, and the menu is drawn again each time. The pauses keep the key that ends
// a wait apart from the next choice.
TEST(Menu, NotProgrammedEntriesApologiseAndWait) {
  program_data data{};
  scripted_console con;
  con.type("a");
  con.pause();
  con.type("!");
  con.pause();
  con.type("w");
  con.pause();
  con.type(" ");
  con.pause();
  con.type("X");
  main_menu(con, data);
  const std::string sorry = "Valitan, ohjelmoija on laiskotellut!\r\n" + WAIT;
  EXPECT_EQ(con.screen, MENU + "A\r\n" + sorry + MENU + "W\r\n" + sorry + MENU + "X\r\n");
}

// The menu does not join the two codes of an extended key. The 0 is taken as a choice of its own,
// echoed, and the menu is drawn again; then 0x4B is read as K and opens the list's question, which
// Esc leaves. The questions about the destination do join them.
TEST(Menu, AnExtendedKeyIsCodeZeroThenItsScanCodeAsAKey) {
  program_data data{};
  data.registry = register_of("101A\r\n");
  scripted_console con;
  con.type_key(0);
  con.type_key(0x4B);  // Left arrow: its scan code is the letter K
  con.type("\x1b");
  con.type("x");
  main_menu(con, data);
  // The length is given because the string would otherwise end at its leading zero byte.
  EXPECT_EQ(con.screen, MENU + std::string("\0\r\n", 3) + MENU + "K\r\n" + QUESTION + "\x1b\r\n" +
                            MENU + "X\r\n");
}

// The keys go in pairs: a letter for the menu, then K or T for the destination, with a name and
// Enter after T. Reports to files return to the menu without a wait, so three of them can be typed
// in one run. The last pair, kk, asks for the printer, which cannot be opened.
TEST(Menu, ReportEntriesWriteToTheChosenDestination) {
  program_data data{};
  // The second line gives a former municipality, 150 B, that now belongs to 101, which the report
  // of the former ones prints as "150 B --> 101 A".
  data.registry = register_of("101A\r\n150>101B\r\n");
  scripted_console con;
  con.type("kTLISTA.TXT\rEtENTISET.TXT\rttTODISTE.TXT\rkk");
  con.unopenable["prn"] = true;
  con.pause();
  con.type(" ");
  con.pause();
  con.type("X");
  main_menu(con, data);
  // Five blanks and the 13 characters of the title make the 18 that are compared.
  EXPECT_EQ(con.outputs["LISTA.TXT"].substr(0, 18), "     SUOMEN KUNNAT");
  EXPECT_NE(con.outputs["ENTISET.TXT"].find("150 B --> 101 A"), std::string::npos);
  EXPECT_EQ(con.outputs["TODISTE.TXT"], "Tiedot todisteista puuttuvat!\r\n");
  const std::string ending =
      "K\r\n" + QUESTION + "K\r\nKirjoitin on kateissa!\r\n" + WAIT + MENU + "X\r\n";
  // A shorter screen would make the subtraction below wrap and substr throw, so the size is
  // checked first.
  ASSERT_GE(con.screen.size(), ending.size());
  EXPECT_EQ(con.screen.substr(con.screen.size() - ending.size()), ending);
}

TEST(Menu, AReportThatCannotBeWrittenIsReported) {
  program_data data{};
  data.registry = register_of("101A\r\n");
  scripted_console con;
  // The name opens as usual and the failure comes only with the writing, so the message about the
  // report is expected and not the one about opening.
  con.failing["FULL.TXT"] = true;
  con.type("KTFULL.TXT\r");
  con.pause();
  con.type("x");
  con.pause();
  con.type("X");
  main_menu(con, data);
  EXPECT_EQ(con.screen, MENU + "K\r\n" + QUESTION + "T\r\n" + NAME_PROMPT + "FULL.TXT\r\n" +
                            "Raportin kirjoittaminen ei onnistunut!\r\n" + WAIT + MENU + "X\r\n");
}

// A stream left in report_out is closed by TearDown. A test that closes it itself must therefore
// set it back to null, or it would be closed twice.
class Destination : public ::testing::Test {
 protected:
  void TearDown() override {
    if (report_out != nullptr) {
      con.close_output(report_out);
      report_out = nullptr;
    }
  }
  // Chooses a file with the typed name; returns what choose_output returned.
  int choose_file(const std::string& typed) {
    con.type("T" + typed + "\r");
    return choose_output(con, "test", &report_out);
  }
  scripted_console con;
  FILE* report_out = nullptr;
};

TEST_F(Destination, PrinterNeedsNoName) {
  con.type("k");
  EXPECT_EQ(choose_output(con, "test", &report_out), 1);
  EXPECT_EQ(con.screen, QUESTION + "K\r\n");
  con.close_output(report_out);
  report_out = nullptr;
  EXPECT_EQ(con.outputs.count("prn"), 1u);
}

TEST_F(Destination, OnlyKTAndEscAnswerTheFirstQuestion) {
  con.type("x5\x1b");
  EXPECT_EQ(choose_output(con, "test", &report_out), 0);
  EXPECT_EQ(con.screen, QUESTION + BEEP + BEEP + "\x1b\r\n");
}

TEST_F(Destination, FileNamesAreCheckedBeforeAnythingIsOpened) {
  struct name_case {
    std::string name;
    bool accepted;
  };
  // The near misses show the limits: an extension may be empty ("A.") but not four letters long, a
  // second dot or colon is refused, and a colon needs a drive letter before it. The backslash
  // parts directories but the slash does not. Code 0x7F passes while a blank and a tab do not.
  const name_case cases[] = {
      {"REPORT.TXT", true},  {"A:OUT", true},      {"RAPORTIT\\KUNNAT.TXT", true},
      {"NOEXTENSION", true}, {"A.", true},         {"DEL\x7F", true},
      {"A.B.C", false},      {"LIST.TEXT", false}, {"MY FILE", false},
      {"X:Y:Z", false},      {":X", false},        {"\x8E\x8ENI.TXT", false},
      {"A+B", false},        {"MY_LIST", false},   {"A/B", false},
      {"Q?", false},         {"A\"B", false},      {"[X]", false},
      {"TAB\tX", false},
  };
  for (const name_case& c : cases) {
    EXPECT_EQ(acceptable_file_name(c.name.c_str()), c.accepted) << c.name;
  }
  EXPECT_EQ(choose_file("A.B.C"), 0);
  EXPECT_EQ(con.screen, QUESTION + "T\r\n" + NAME_PROMPT + "A.B.C\r\n" + REFUSED);
  EXPECT_TRUE(con.outputs.empty());
}

// Each name is marked as existing beforehand, which for a file would bring up the overwrite
// question. Case does not matter, and a colon at the end is allowed.
TEST_F(Destination, DevicesSkipTheChecksAndTheOverwriteQuestion) {
  for (const char* device : {"Con", "COM3:", "prn", "lpt1", "AUX"}) {
    con.outputs[device] = "exists";
    EXPECT_EQ(choose_file(device), 1) << device;
    EXPECT_EQ(con.take_screen(), QUESTION + "T\r\n" + NAME_PROMPT + device + "\r\n");
    con.close_output(report_out);
    report_out = nullptr;
  }
}

// Only "prn" in small letters gets the printer's message; "PRN" is reported like a file. The empty
// name passes the name check and fails at the open.
TEST_F(Destination, PrinterAndFileOpenFailuresAreTold) {
  con.unopenable["prn"] = true;
  con.unopenable["PRN"] = true;
  con.unopenable[""] = true;
  EXPECT_EQ(choose_file("prn"), 0);
  EXPECT_EQ(con.take_screen(),
            QUESTION + "T\r\n" + NAME_PROMPT + "prn\r\n" + "Kirjoitin on kateissa!\r\n" + WAIT);
  EXPECT_EQ(choose_file("PRN"), 0);
  EXPECT_EQ(con.take_screen(), QUESTION + "T\r\n" + NAME_PROMPT + "PRN\r\n" +
                                   "Tiedoston 'PRN' avaaminen ei onnistu!\r\n" + WAIT);
  EXPECT_EQ(choose_file(""), 0);
  EXPECT_EQ(con.take_screen(), QUESTION + "T\r\n" + NAME_PROMPT + "\r\n" +
                                   "Tiedoston '' avaaminen ei onnistu!\r\n" + WAIT);
}

// E and Esc both leave the old file as it was. Any other key beeps and the same question stays
// open, so x and then k still leads to the file.
TEST_F(Destination, AnExistingFileIsOverwrittenOnlyAfterK) {
  const std::string ask =
      QUESTION + "T\r\n" + NAME_PROMPT + "OLD.TXT\r\n" +
      "Tiedosto 'OLD.TXT' ennest\x84\x84n! Saanko kirjoittaa p\x84\x84lle? K/E ";
  con.outputs["OLD.TXT"] = "old";
  con.type("TOLD.TXT\re");
  EXPECT_EQ(choose_output(con, "test", &report_out), 0);
  EXPECT_EQ(con.take_screen(), ask + "E\r\n");
  con.type("TOLD.TXT\r\x1b");
  EXPECT_EQ(choose_output(con, "test", &report_out), 0);
  EXPECT_EQ(con.take_screen(), ask + "\x1b\r\n");
  EXPECT_EQ(con.outputs["OLD.TXT"], "old");

  con.type("TOLD.TXT\rxk");
  EXPECT_EQ(choose_output(con, "test", &report_out), 1);
  EXPECT_EQ(con.take_screen(), ask + BEEP + "K\r\n");
  fputs("new", report_out);
  // The text may sit in the stream's buffer until the close, so the contents are compared only
  // after it.
  con.close_output(report_out);
  report_out = nullptr;
  EXPECT_EQ(con.outputs["OLD.TXT"], "new");
}

// One beep for two codes shows that the pair is read as one wrong key. Were the scan code read
// alone, Left would choose the printer at the first question and allow the overwriting at the
// second.
TEST_F(Destination, ACursorKeyAnswersNeitherQuestion) {
  con.outputs["OLD.TXT"] = "old";
  for (int scan : {0x4B, 0x48, 0x4D}) {  // Left is the letter K
    con.type_key(0);
    con.type_key(scan);
    con.type("\x1b");
    EXPECT_EQ(choose_output(con, "test", &report_out), 0) << scan;
    EXPECT_EQ(con.take_screen(), QUESTION + BEEP + "\x1b\r\n") << scan;

    con.type("TOLD.TXT\r");
    con.type_key(0);
    con.type_key(scan);
    con.type("e");
    EXPECT_EQ(choose_output(con, "test", &report_out), 0) << scan;
    EXPECT_EQ(con.take_screen(), QUESTION + "T\r\n" + NAME_PROMPT + "OLD.TXT\r\n" +
                                     "Tiedosto 'OLD.TXT' ennest\x84\x84n! Saanko kirjoittaa "
                                     "p\x84\x84lle? K/E " +
                                     BEEP + "E\r\n")
        << scan;
    EXPECT_EQ(con.outputs["OLD.TXT"], "old");
  }
}

// The T answers the question, then AB is typed. Backspace takes B, C is added and Left takes it,
// Up does nothing, and DE makes "ADE". Three of the Backspaces that follow empty the name and the
// rest echo nothing, so Enter gives the empty name, which this console opens.
TEST_F(Destination, TheNameIsEditedAsItIsTyped) {
  con.type("TAB\bC");
  con.type_key(0);
  con.type_key(0x4B);  // Left erases too
  con.type_key(0);
  con.type_key(0x48);  // Up is ignored
  con.type("DE\b\b\b\b\b\r");
  EXPECT_EQ(choose_output(con, "test", &report_out), 1);
  EXPECT_EQ(con.screen,
            QUESTION + "T\r\n" + NAME_PROMPT + "AB\b \bC\b \bDE" + "\b \b\b \b\b \b\r\n");
  con.close_output(report_out);
  report_out = nullptr;
  EXPECT_EQ(con.outputs.count(""), 1u) << "all erased, then one Backspace too many";

  scripted_console longer;
  longer.type("T" + repeat('A', 70) + "\r");
  EXPECT_EQ(choose_output(longer, "test", &report_out), 1);
  // Of the 70 letters 63 are kept and echoed. The others are dropped in silence, and Enter still
  // ends the name.
  EXPECT_EQ(longer.screen, QUESTION + "T\r\n" + NAME_PROMPT + repeat('A', 63) + "\r\n");
  longer.close_output(report_out);
  report_out = nullptr;
}

TEST_F(Destination, EscOrTheEndOfTheInputGivesUpTheName) {
  struct give_up_case {
    const char* what;
    std::string keys;  // after T; an empty name too
    bool extended_cut_off;
    std::string echo;
  };
  const give_up_case cases[] = {
      {"Esc", "PART\x1bMORE\r", false, "PART"},
      {"Esc at once", "\x1b", false, ""},
      {"the end of the input", "PARTI", false, "PARTI"},
      {"the end after Backspace", "AB\b", false, "AB\b \b"},
      {"an extended key cut off by the end", "PART", true, "PART"},
  };
  for (const give_up_case& c : cases) {
    scripted_console typing;
    // A file exists under the very name that is half typed. If giving up were taken for Enter, the
    // overwrite question would appear on the screen.
    typing.outputs["PART"] = "old";
    typing.type("T" + c.keys);
    if (c.extended_cut_off) {
      // The 0 that begins an extended key comes last, with no scan code behind it. The editor must
      // take this as the end of the input and not wait for more.
      typing.type_key(0);
    }
    EXPECT_EQ(choose_output(typing, "test", &report_out), 0) << c.what;
    EXPECT_EQ(report_out, nullptr) << c.what;
    EXPECT_EQ(typing.screen, QUESTION + "T\r\n" + NAME_PROMPT + c.echo)
        << c.what << ": no Esc, no line end, no message";
    EXPECT_TRUE(typing.opened.empty()) << c.what;
    EXPECT_EQ(typing.outputs["PART"], "old") << c.what;
  }
}

// After Esc the menu follows "PART" directly, as giving up writes no line end. The second name is
// cut off by the end of the keys; the menu then reads that end as Esc and stops instead of going
// round for ever.
TEST(Menu, AGivenUpNameShowsTheMenuAgainAndAnEndedInputThenEndsIt) {
  program_data data{};
  data.registry = register_of("101A\r\n");
  scripted_console con;
  con.type("kTPART\x1b");
  con.pause();
  con.type("eTPARTI");
  main_menu(con, data);
  EXPECT_EQ(con.screen, MENU + "K\r\n" + QUESTION + "T\r\n" + NAME_PROMPT + "PART" + MENU +
                            "E\r\n" + QUESTION + "T\r\n" + NAME_PROMPT + "PARTI" + MENU +
                            "\x1b\r\n");
  EXPECT_TRUE(con.opened.empty());
}

TEST(Menu, AReportOnTheScreenWaitsForAKeyBeforeTheMenuClearsIt) {
  struct screen_case {
    std::string name;
    bool failing;
    std::string after_report;
  };
  const std::string failed = "Raportin kirjoittaminen ei onnistunut!\r\n" + WAIT;
  // A failed report on the screen waits once, with its own message, and not a second time. The
  // name "console" only begins like the device and is treated as a file.
  const screen_case cases[] = {
      {"con", false, "\r\n" + WAIT}, {"CON:", false, "\r\n" + WAIT}, {"Con", false, "\r\n" + WAIT},
      {"con", true, failed},         {"LISTA.TXT", false, ""},       {"prn", false, ""},
      {"console", false, ""},
  };
  for (const screen_case& c : cases) {
    program_data data{};
    data.registry = register_of("101A\r\n");
    scripted_console con;
    if (c.failing) {
      con.failing[c.name] = true;
    }
    con.type("kT" + c.name + "\r");
    con.pause();
    // Where the program waits, this x ends the wait and the next one leaves the menu. Where it
    // does not wait, this one already leaves the menu and the next stays unread.
    con.type("x");
    con.pause();
    con.type("x");
    main_menu(con, data);
    std::string start = MENU + "K\r\n" + QUESTION + "T\r\n" + NAME_PROMPT + c.name + "\r\n";
    std::string end = MENU + "X\r\n";
    EXPECT_EQ(con.screen, start + c.after_report + end) << c.name << (c.failing ? " failing" : "");
  }
}

}  // namespace
