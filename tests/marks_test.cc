// The municipalities given in the program to contacts whose logs lack them: the proposals,
// the answers, MERKITYT.ADI's reading and writing, and the Swedish names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogue/mark_form.h"
#include "log/marks.h"
#include "program_data.h"
#include "report/progress_report.h"
#include "scripted_console.h"
#include "support.h"

namespace {

// Drives the marking form and the marks file's reader as a user would: a case loads logs from
// strings, types keys into a scripted console, runs mark_form and compares the screen, the marks,
// the book and the bytes saved. The fixture's load() follows the start's order, so the logs are
// finished before the marks are applied to what they left unplaced. The console and the program
// data live through all the cases of one test, so the loops empty the saved files and the screen
// and load again before they check anything. Expected screens are bytes of code page 437, where
// \x84 is ä and \x94 is ö.
const std::string WAIT = "N\x84pp\x84\x84 jotain ...";
// A line is a three-digit number and a name, and 125>206 makes Huopalahti a former municipality
// that counts as 206 Helsinki. The entries serve particular cases: 005 has leading zeros, Koski Tl
// has two words, and Tampere and Tammela share the beginning "tam". A new name with that beginning
// would change the expected suggestions.
const std::string REGISTER =
    "005Geta\r\n134Koski Tl\r\n204Espoo\r\n206Helsinki\r\n341Tampere\r\n343Tammela\r\n"
    "893Pietarsaari\r\n"
    "125>206Huopalahti\r\n";
const time_t NOW = 1735732800;  // 1.1.2025 12:00:00
// M's keys at a call's screen, with a proposal and without.
const std::string KEYS_PROPOSED =
    "Enter = ehdotus, - = ohita, Y = yhteys kerrallaan,\r\n"
    "H = hyv\x84ksy kaikki ehdotukset, L = luettelo merkinn\x94ist\x84, Esc = lopeta\r\n"
    "Kunnan numero tai nimi: ";
// Not the text above with a piece taken out: without the Enter key the line breaks fall elsewhere,
// so both are written in full.
const std::string KEYS_NOT_PROPOSED =
    "- = ohita, Y = yhteys kerrallaan, H = hyv\x84ksy kaikki ehdotukset,\r\n"
    "L = luettelo merkinn\x94ist\x84, Esc = lopeta\r\n"
    "Kunnan numero tai nimi: ";

// Callers join records by plain concatenation. The line end belongs to the record, because the
// marks file is compared byte by byte; cases about a missing <EOR> or line end write their text by
// hand instead.
std::string record(const std::string& fields) {
  return fields + "<EOR>\r\n";
}

// An ADIF field: <NAME:LENGTH>value.
std::string field(const std::string& name, const std::string& value) {
  // The length is in bytes, as size() gives it: "Espoo, Finland" becomes <QTH:14>Espoo, Finland. A
  // letter of two bytes in UTF-8 counts as two.
  return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
}

// GoogleTest builds a new fixture for each TEST_F, so nothing passes from one test to another.
// Within a test everything stays, and a loop over cases has to undo what the case before it left.
class Marks : public ::testing::Test {
 protected:
  // The register has to be there before load(), since read_log resolves STATE and QTH against it.
  void SetUp() override { data.registry = register_of(REGISTER); }

  // Reads the logs into the book, then MERKITYT.ADI where given, as the start does.
  void load(const std::vector<std::string>& logs, const std::string* marks_file = nullptr) {
    // Empties the book, so a test can call load() again for its next case or to play the next
    // start of the program.
    clear_log_book(data.book, NOW);
    // Each string is a log file of its own, numbered from 0 in the order given, though all go by
    // the same name. The stream is closed here, after its log is read.
    for (const std::string& log : logs) {
      FILE* in = stream_of(log);
      read_log(data.book, data.registry, in, "LOKI.ADI");
      fclose(in);
    }
    // Runs once, after the last log and before the marks. A mark fills in what the logs lack and
    // yields to a municipality that they give themselves.
    finish_log_book(data.book);
    data.logs_read = true;
    // Null and empty differ. Null leaves whatever file the console holds, and load_marks_file
    // below still looks for it; an empty string replaces the file with an empty one. A test that
    // passes null in a loop therefore has to remove the file of the case before.
    if (marks_file != nullptr) {
      // The file as it is now, whatever the answers before left.
      con.write_as_another_program("MERKITYT.ADI", *marks_file);
    }
    load_marks_file(con, data);
  }

  // The current municipality's number of each contact with one, in the book's order.
  std::vector<int> placed_numbers() const {
    // Contacts without a municipality are kept apart in book.unplaced, so the slot of each contact
    // here is used as an index with no check. A contact marked 125 shows as 206, because its slot
    // is the current municipality's and not the one typed.
    std::vector<int> numbers;
    for (const log_contact& contact : data.book.contacts) {
      numbers.push_back(data.registry.municipalities[contact.slot].number);
    }
    return numbers;
  }

  // Keys go in with type(), and take_screen() hands over the output so far; calls that drop its
  // result just empty the screen. saved holds the files written, by name, with their whole content
  // even when the last write was an append, and writes lists the operations in order.
  scripted_console con;
  // The braces zero the plain members, so the counts and flags start from a known state.
  program_data data{};
};

// The lookup takes whole names without regard to case: "ESBO" finds 204, while the beginning "Esb"
// finds nothing. Completing a beginning is left to the form, where "tamp" is accepted.
TEST_F(Marks, SwedishAndFinnishNamesNameTheMunicipalityWhicheverTheRegisterHolds) {
  struct name_case {
    const char* registry;
    const char* name;
    int number;  // -1: none
  } cases[] = {
      {"204Espoo\r\n", "Esbo", 204},
      {"204Espoo\r\n", "ESBO", 204},
      {"204Esbo\r\n", "Espoo", 204},
      {"893Pietarsaari\r\n", "Jakobstad", 893},
      {"012Maarianhamina\r\n", "Mariehamn", 12},
      {"012Mariehamn\r\n", "maarianhamina", 12},
      {"050V\x94yri\r\n", "V\x94r\x86", 50},  // Vöyri, Vörå: code page 437
      {"204Espoo\r\n", "Borg\x86", -1},       // Porvoo, which this register lacks
      {"204Espoo\r\n", "Esb", -1},
  };
  for (const name_case& c : cases) {
    // A register of one line for each case, so that the other language's name is the only way to a
    // match. Borgå shows the reverse: a known name still gives none when its municipality is not
    // in the register.
    municipality_register registry = register_of(c.registry);
    // A negative slot means no such name. It is turned into -1 before the comparison, because it
    // must not be used as an index.
    int slot = current_slot_of_name(registry, c.name);
    EXPECT_EQ(slot < 0 ? -1 : registry.municipalities[slot].number, c.number) << c.name;
  }
  // The QTH rule of the logs knows them as well.
  load({record("<CALL:6>OH2ABC<QSO_DATE:8>20240105<BAND:3>20m<QTH:4>Esbo")});
  EXPECT_EQ(placed_numbers(), std::vector<int>{204});
}

// The sources are tried in the order of the test's name, and the cases peel them off one at a
// time. The first has placed contacts and a QTH that says Espoo, the second an earlier mark and
// the same QTH, the third the QTH alone; the last has a QTH that names no municipality and expects
// no proposal.
TEST_F(Marks, TheProposalComesFromTheCallsOtherContactsThenEarlierMarksThenAQthWord) {
  const std::string unplaced = "<CALL:6>OH2ABC<QSO_DATE:8>20240105<TIME_ON:4>1230<BAND:3>20m";
  // Ends inside the STATE field on purpose: a case adds the three digits and, if it likes, more
  // fields. The times 10:00 and 11:00 keep the three placed contacts apart, and the proposal's
  // count of 2 is the two with 206, without the one with 341.
  const std::string placed = "<CALL:6>OH2ABC<QSO_DATE:8>20230101<BAND:3>40m<STATE:3>";
  struct proposal_case {
    std::string log;
    // The mark is for 2020 on 2m and the contact is from 2024 on 20m, so it places nothing and can
    // only serve as a proposal. It also shows that the proposal names a former municipality
    // together with the current one: 125 Huopalahti > 206 Helsinki.
    std::string earlier;  // a mark for another contact of the call, MERKITYT.ADI's record
    std::string expected;
  } cases[] = {
      {record(placed + "206") + record(placed + "341<TIME_ON:4>1000") +
           record(placed + "206<TIME_ON:4>1100") +
           record(unplaced + field("QTH", "Espoo, Finland")),
       "", "Ehdotus: 206 Helsinki: 2 yhteytt\x84 2023\r\n"},
      {record(unplaced + field("QTH", "Espoo, Finland")),
       "<CALL:6>OH2ABC<QSO_DATE:8>20200101<BAND:2>2m<STATE:3>125<EOR>",
       "Ehdotus: 125 Huopalahti > 206 Helsinki (annettu aiemmin)\r\n"},
      {record(unplaced + field("QTH", "Espoo, Finland")), "",
       "Ehdotus: 204 Espoo (QTH Espoo, Finland)\r\n"},
      {record(unplaced + field("QTH", "Helsinki KP20")), "",
       "Ehdotus: 206 Helsinki (QTH Helsinki KP20)\r\n"},
      {record(unplaced + field("QTH", "near Jakobstad")), "",
       "Ehdotus: 893 Pietarsaari (QTH near Jakobstad)\r\n"},
      {record(unplaced + field("QTH", "Koski Tl, Finland")), "",
       "Ehdotus: 134 Koski Tl (QTH Koski Tl, Finland)\r\n"},
      {record(unplaced + field("QTH", "Finland")), "", ""},
  };
  for (const proposal_case& c : cases) {
    con.take_screen();
    // The address is passed even when the string is empty, which overwrites the earlier mark of
    // the case before. With null that mark would still be read and would win over the QTH.
    load({c.log}, &c.earlier);
    // Esc at the first prompt: the form draws one screen and ends without an answer, so nothing
    // may be saved.
    con.type("\x1b");
    mark_form(con, data);
    std::string screen = con.take_screen();
    if (c.expected.empty()) {
      EXPECT_EQ(screen.find("Ehdotus"), std::string::npos) << screen;
    } else {
      // The blank line before and the keys right after pin the place of the proposal, and
      // KEYS_PROPOSED checks that Enter is offered exactly when there is something to accept.
      EXPECT_NE(screen.find("\r\n\r\n" + c.expected + KEYS_PROPOSED), std::string::npos)
          << c.expected << screen;
    }
    EXPECT_TRUE(con.saved.empty());
  }
}

// Three calls for the three screens. OH2ABC comes first as confirmed with 15 contacts, then OH1XX
// as confirmed with one, and OH5XX last: its three contacts outnumber OH1XX's but none is
// confirmed.
TEST_F(Marks, TheScreenShowsTheCallsContactsAndCountsTheRest) {
  // The time has seconds and the locator is in small letters; the screen is expected to show 12:30
  // and KP20KF.
  std::string log = record(
      "<CALL:6>OH2ABC<QSO_DATE:8>20240105<TIME_ON:6>123059<BAND:3>20m<MODE:2>CW<QSL_RCVD:1>Y"
      "<QTH:14>Espoo, Finland<GRIDSQUARE:6>kp20kf");
  // Days 10 to 23 add 14 contacts to the one above, 15 in all. They are two digits each, which
  // keeps the date at its stated eight bytes. They have a frequency and no band, and the screen
  // shows 20m for 14.070 MHz.
  for (int day = 10; day < 24; day++) {
    log += record("<CALL:6>OH2ABC<QSO_DATE:8>202402" + std::to_string(day) + "<FREQ:6>14.070");
  }
  // Who and where, as the log gives them (in UTF-8 here), help the user too.
  log += record(
      "<CALL:5>OH5XX<QSO_DATE:8>20240105<BAND:3>20m<NAME:5>Pekka"
      "<ADDRESS:24>Kotikatu 1, H\xc3\xa4meenlinna");
  log += record("<CALL:5>OH5XX<QSO_DATE:8>20240106<BAND:3>20m<NAME:5>Pekka");
  // The address holds an escape sequence that would clear a terminal. The expected screen has no
  // line of name or address under 7.1.2024, so the bytes do not reach the console.
  log += record("<CALL:5>OH5XX<QSO_DATE:8>20240107<BAND:3>20m<ADDRESS:6>\x1b[2J .");
  // A confirmation by LoTW alone counts like QSL_RCVD, both for the word kuitattu and for the
  // order of the calls.
  log += record("<CALL:5>OH1XX<QSO_DATE:8>20240106<BAND:3>20m<LOTW_QSL_RCVD:1>Y");
  load({log});
  // Two calls are passed over with - and Enter, and Esc leaves at the third, so the output holds
  // one screen for each call.
  con.type("-\r-\r\x1b");
  mark_form(con, data);
  std::string screen = con.take_screen();
  // The confirmed first, then by the number of contacts.
  EXPECT_NE(screen.find("<clear>Merkitse yhteyksien kunnat: tunnus 2/3\r\n\r\n"
                        "OH1XX, 1 yhteys ilman kuntaa:\r\n  6.1.2024 --:-- 20m ? kuitattu\r\n\r\n" +
                        KEYS_NOT_PROPOSED),
            std::string::npos)
      << screen;
  // Position 0: nothing may be printed before the first screen.
  EXPECT_EQ(screen.find("<clear>Merkitse yhteyksien kunnat: tunnus 1/3\r\n\r\n"
                        "OH2ABC, 15 yhteytt\x84 ilman kuntaa:\r\n"
                        "  5.1.2024 12:30 20m CW kuitattu QTH Espoo, Finland lokaattori KP20KF\r\n"
                        "  10.2.2024 --:-- 20m ?\r\n"),
            0u)
      << screen;
  // Twelve contacts are listed for a call: 5.1. and the eleven from 10.2. to 20.2. The three left
  // over, 21.2. to 23.2., are only counted.
  EXPECT_NE(screen.find("  20.2.2024 --:-- 20m ?\r\n  ja 3 muuta\r\n"), std::string::npos);
  EXPECT_NE(
      screen.find("<clear>Merkitse yhteyksien kunnat: tunnus 3/3\r\n\r\n"
                  "OH5XX, 3 yhteytt\x84 ilman kuntaa:\r\n"
                  "  5.1.2024 --:-- 20m ?\r\n    nimi Pekka, osoite Kotikatu 1, H\x84meenlinna\r\n"
                  "  6.1.2024 --:-- 20m ?\r\n    nimi Pekka\r\n"
                  "  7.1.2024 --:-- 20m ?\r\n\r\n"),
      std::string::npos)
      << screen;
}

// One answer serves all the unplaced contacts of the call, unless Y asks for them one at a time.
// An answer that is refused, a skip and an end of input in the middle of typing leave no mark and
// no file.
TEST_F(Marks, AnswersGiveTheCallsContactsANumberOrLeaveThem) {
  // Two contacts an hour apart, of which only the first has a QTH. The proposal drawn from it, 204
  // Espoo, covers both when Enter accepts it for the call.
  const std::string log =
      record(
          "<CALL:7>OH3XY/P<QSO_DATE:8>20240601<TIME_ON:4>0800<BAND:2>2m<MODE:2>FM"
          "<QTH:10>Espoo KP20") +
      record("<CALL:7>OH3XY/P<QSO_DATE:8>20240601<TIME_ON:4>0900<BAND:2>2m<MODE:2>FM");
  struct answer_case {
    // A key of its own, " ", answers the message shown after a refused answer, and the next string
    // is then typed at a new prompt. After y each string answers one contact: 341 goes to 08:00
    // and - passes 09:00 over, which leaves the single mark 341.
    std::vector<std::string> keys;  // typed with a pause after each
    // The numbers as given, not as counted: 125 stays 125 though the contacts count for Helsinki.
    // "5" is taken as 005, without its zeros.
    std::vector<int> numbers;       // of the marks, by time
    // A piece of the screen that tells the case from the others. "tamp" fits Tampere alone and is
    // accepted at once, "tam" fits Tammela too and is asked back, and the slip "Tampeer" is
    // refused with the near names as suggestions.
    std::string shown;
  } cases[] = {
      {{"206\r"}, {206, 206}, "09:00 2m FM\r\n\r\nEhdotus: 204 Espoo (QTH Espoo KP20)\r\n"},
      {{"125\r"}, {125, 125}, ": 125\r\n  = 125 Huopalahti > 206 Helsinki\r\n"},
      {{" tampere \r"}, {341, 341}, "  = 341 Tampere\r\n"},
      {{"Jakobstad\r"}, {893, 893}, "  = 893 Pietarsaari\r\n"},
      {{"\r"}, {204, 204}, "  = 204 Espoo\r\n"},
      {{"-\r"}, {}, ": -\r\n"},
      {{"y\r", "341\r", "-\r"}, {341}, "OH3XY/P:\r\n  1.6.2024 09:00 2m FM\r\n"},
      {{"Y\r", "\r", "5\r"}, {204, 5}, "  = 005 Geta\r\n"},
      {{"999\r", " ", "206\r"},
       {206, 206},
       ": 999\r\nKuntaluettelossa ei ole sen numeroista kuntaa!\r\n" + WAIT + "\r\nEnter = "},
      {{"Atlantis\r", " ", "\x1b"},
       {},
       ": Atlantis\r\nKuntaluettelossa ei ole kuntaa nimelt\x84 'Atlantis'.\r\n"},
      // Names as they are typed: a beginning, a slip of the keys, several to choose from.
      {{"tamp\r"}, {341, 341}, ": tamp\r\n  = 341 Tampere\r\n"},
      {{"Tampeer\r", " ", "\x1b"},
       {},
       ": Tampeer\r\nKuntaluettelossa ei ole kuntaa nimelt\x84 'Tampeer'. L\x84himm\x84t: "
       "341 Tampere,\r\n343 Tammela\r\n" +
           WAIT},
      {{"tam\r", " ", "343\r"},
       {343, 343},
       ": tam\r\nTarkoititko: 341 Tampere, 343 Tammela?\r\n" + WAIT},
      {{"20"}, {}, ": 20"},  // the end of the input
  };
  for (const answer_case& c : cases) {
    con.saved.clear();
    con.take_screen();
    // The marks have to be replaced here along with the book. The case that accepts the proposal
    // leaves two marks, and the next one, which skips the call, expects none.
    load({log});
    // Taken before the form runs, to be compared with the count after it: each mark given has to
    // raise it by one without the logs being read again.
    int identified = data.book.identified;
    for (const std::string& keys : c.keys) {
      con.type(keys);
      con.pause();
    }
    mark_form(con, data);
    std::string screen = con.take_screen();
    std::vector<int> numbers;
    for (const contact_mark& mark : data.marks.marks) {
      numbers.push_back(mark.number);
    }
    EXPECT_EQ(numbers, c.numbers) << c.keys[0];
    EXPECT_NE(screen.find(c.shown), std::string::npos) << c.keys[0] << screen;
    // With no answer the file must not be made at all, not even with a header alone.
    EXPECT_EQ(con.saved.count("MERKITYT.ADI"), c.numbers.empty() ? 0u : 1u) << c.keys[0];
    // What was given counts at once.
    EXPECT_EQ(data.book.identified, identified + static_cast<int>(c.numbers.size()));
  }
}

// Call, date and band have to agree. The time, to the minute, and the mode decide only where both
// the log and the mark have them; where one side lacks them, the rest is enough.
TEST_F(Marks, TheFileGivesItsNumbersToTheSameContactsWithoutMunicipality) {
  const std::string contact = "<CALL:6>OH2ABC<QSO_DATE:8>20240105<BAND:3>20m<MODE:3>SSB";
  // Small letters in the call and a capital in the band show that case does not matter. Cases
  // change a field by adding it again at the end, as the later value counts: <BAND:3>40m after 20M
  // makes it a mark for 40m, and <STATE:3>005 after 206 one for Geta.
  const std::string mark = "<CALL:6>oh2abc<QSO_DATE:8>20240105<BAND:3>20M<STATE:3>206";
  struct reading_case {
    const char* what;
    std::string log;
    std::string file;
    std::vector<int> placed;
    // Sound marks that fit no contact. A mark whose contact the log places by itself is not among
    // them: with STATE 341 in the log and 206 in the mark, the contact stays 341 and both counts
    // stay 0.
    int unknown;
    // Records that cannot be marks. The case of broken records has five: no call, 999 that the
    // register lacks, a STATE of four digits, month 13, and a date whose stated eight bytes run
    // past its four digits into <EOR>. The mark for 40m among them is whole and counts as unknown
    // instead.
    int broken;
  } cases[] = {
      {"the same minute",
       record(contact + "<TIME_ON:4>1230"),
       record(mark + "<TIME_ON:6>123059"),
       {206},
       0,
       0},
      {"another minute",
       record(contact + "<TIME_ON:4>1230"),
       record(mark + "<TIME_ON:4>1231"),
       {},
       1,
       0},
      {"no time in the file", record(contact + "<TIME_ON:4>1230"), record(mark), {206}, 0, 0},
      {"no time in the log", record(contact), record(mark + "<TIME_ON:4>1231"), {206}, 0, 0},
      {"by frequency",
       record("<CALL:6>OH2ABC<QSO_DATE:8>20240105<FREQ:6>14.200"),
       record(mark),
       {206},
       0,
       0},
      {"another band", record(contact), record(mark + "<BAND:3>40m"), {}, 1, 0},
      {"another mode", record(contact), record(mark + "<MODE:2>FM"), {}, 1, 0},
      {"the same mode", record(contact), record(mark + "<MODE:3>ssb"), {206}, 0, 0},
      {"no mode in the log",
       record("<CALL:6>OH2ABC<QSO_DATE:8>20240105<BAND:3>20m"),
       record(mark + "<MODE:2>FM"),
       {206},
       0,
       0},
      {"another day",
       record("<CALL:6>OH2ABC<QSO_DATE:8>20240106<BAND:3>20m"),
       record(mark),
       {},
       1,
       0},
      {"the log's STATE first", record(contact + "<STATE:3>341"), record(mark), {341}, 0, 0},
      {"the log's QTH first", record(contact + "<QTH:7>Tampere"), record(mark), {341}, 0, 0},
      {"Aland", record(contact), record(mark + "<STATE:3>005"), {5}, 0, 0},
      {"broken records",
       record(contact),
       "<ADIF_VER:5>3.1.6<EOH>" + record("<QSO_DATE:8>20240105<BAND:3>20m<STATE:3>206") +
           record(mark + "<STATE:3>999") + record(mark + "<STATE:4>0206") +
           record("<CALL:6>OH2ABC<QSO_DATE:8>20241305<BAND:3>20m<STATE:3>206") +
           record(mark + "<BAND:3>40m") + record(mark) + "<CALL:6>OH2ABC<QSO_DATE:8>2024<EOR>",
       {206},
       1,
       5},
      // A record without its <EOR> at the end: an append cut short, no mark and not broken.
      {"a record cut at the end",
       record(contact),
       "<EOH>" + record(mark) + "<CALL:6>OH2ABC<QSO_DATE:8>20240105<BA",
       {206},
       0,
       0},
      {"not ADIF", record(contact), "kunnat\r\n\x1b[2J", {}, 0, 0},
  };
  for (const reading_case& c : cases) {
    con.take_screen();
    load({c.log}, &c.file);
    EXPECT_EQ(placed_numbers(), c.placed) << c.what;
    EXPECT_EQ(data.book.unknown_marks, c.unknown) << c.what;
    EXPECT_EQ(data.book.broken_marks, c.broken) << c.what;
    // It is not a log: its records are no contacts.
    EXPECT_EQ(data.book.records, 1) << c.what;
    // A mark that finds its contact has to raise this count just as a municipality in the log
    // does, so it equals the number of placed contacts in each case.
    EXPECT_EQ(data.book.identified, static_cast<int>(c.placed.size())) << c.what;
  }
}

// Four records with three outcomes: the first places OH2ABC's contact, the second and the fourth
// are whole but fit no contact, and the third has 777, which the register lacks. The start
// therefore tells of three marks read, and the report names two unknown and one broken.
TEST_F(Marks, TheReportCountsWhatTheFileGivesAndWhatItCannot) {
  const std::string file = record("<CALL:6>OH2ABC<QSO_DATE:8>20240105<BAND:3>20m<STATE:3>206") +
                           record("<CALL:6>OH9ZZZ<QSO_DATE:8>20240105<BAND:3>20m<STATE:3>206") +
                           record("<CALL:6>OH9ZZZ<QSO_DATE:8>20240105<BAND:3>20m<STATE:3>777") +
                           record("<CALL:5>OH8YY<QSO_DATE:8>20231224<STATE:3>341");
  load({record("<CALL:6>OH2ABC<QSO_DATE:8>20240105<BAND:3>20m<QSL_RCVD:1>Y")}, &file);
  EXPECT_EQ(con.take_screen(), "Luin 3 merkint\x84\x84 tiedostosta MERKITYT.ADI\r\n");
  certificate_set set = certificates_of("Todiste OHCA\r\n", data.registry);
  std::string report = written_by(
      [&](FILE* out) { print_progress_report(out, data.book, data.registry, set, data.progress); });
  EXPECT_NE(report.find("Yhteyksi\x84 1, joista Suomeen 1; kunta tiedossa 1\r\n"),
            std::string::npos)
      << report;
  // The only contact got its municipality from the file, so the report must not have its line on
  // contacts without one.
  EXPECT_EQ(report.find("ilman kuntaa"), std::string::npos);
  // Named, as the report's other problems are, to be found in the logger.
  EXPECT_NE(report.find("Merkint\x94j\x84, joita lokit eiv\x84t tunne 2\r\n"
                        "     OH8YY 24.12.2023 ?       OH9ZZZ 5.1.2024 20m    \r\n"
                        "Rikkin\x84isi\x84 tietueita tiedostossa MERKITYT.ADI 1\r\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("Kuitattu"), std::string::npos);
  // The contact is confirmed in the log and placed by the mark; both together make it count
  // towards the confirmed total.
  EXPECT_EQ(shown_progress(data.progress).confirmed[DISTRICT_TOTAL], 1);
}

// The second log has the same contact as a confirmation, without a municipality. It has to find
// the contact even though that one got its place from the marks file, and must leave neither a
// second contact nor another record in the counts.
TEST_F(Marks, ALotwReportsRecordConfirmsTheMarkedContactAndIsNoContact) {
  const std::string own = "<CALL:6>OH2ABC<QSO_DATE:8>20240105<BAND:3>20m<TIME_ON:4>1230";
  // Two ways for the confirmation to differ from the log and still belong to it: a minute off with
  // the same mode, and the same minute with MFSK where the log says FT8.
  for (const char* lotw_rest : {"<TIME_ON:4>1231<MODE:3>FT8", "<TIME_ON:4>1230<MODE:4>MFSK"}) {
    const std::string file = record(own + "<STATE:3>206");
    load({record(own + "<MODE:3>FT8"),
          record("<CALL:6>OH2ABC<QSO_DATE:8>20240105<BAND:3>20m<QSL_RCVD:1>Y" +
                 std::string(lotw_rest))},
         &file);
    ASSERT_EQ(data.book.contacts.size(), 1u) << lotw_rest;
    EXPECT_NE(data.book.contacts[0].flags & CONTACT_CONFIRMED, 0) << lotw_rest;
    // File 0 is the first log given to load(): the contact stays the user's own and is not
    // replaced by the confirming record.
    EXPECT_EQ(data.book.contacts[0].file, 0);
    EXPECT_EQ(data.book.records, 1) << lotw_rest;
    EXPECT_EQ(data.book.confirmations_from_logs, 1) << lotw_rest;
  }
}

TEST_F(Marks, TheFileIsAdiWithAHeaderAndARecordForEachContactInOrder) {
  // None of the four has a municipality, so all wait in unplaced. The mode in small letters and
  // the frequency 144.300 are there to be written as CW and 2m. The literal of the last call is
  // split after \xc4 because B and C are hexadecimal digits and would otherwise be read as part of
  // the escape.
  load({record("<CALL:6>OH2ABC<QSO_DATE:8>20240105<TIME_ON:4>1230<BAND:3>20m<MODE:2>cw") +
        record("<CALL:5>OH0AB<QSO_DATE:8>20231231<FREQ:7>144.300<MODE:3>SSB") +
        record("<CALL:6>OH2ABC<QSO_DATE:8>20240105<TIME_ON:4>0905<BAND:3>40m<MODE:3>FT8") +
        record("<CALL:6>OH2\xc4"
               "BC<QSO_DATE:8>20240105<BAND:3>40m")});  // Latin-1
  ASSERT_EQ(data.book.unplaced.size(), 4u);
  for (const unplaced_contact& contact : data.book.unplaced) {
    // The third character of the call picks the number: OH0 is Åland and gets 5, the others 125.
    // The index relies on each call in this log having at least three characters.
    bool aland = text_of(data.book, contact.call)[2] == '0';
    ASSERT_TRUE(add_mark(data.marks, data.book, contact, aland ? 5 : 125));
  }
  // Marked again, the same contact keeps one record: the last.
  for (const unplaced_contact& contact : data.book.unplaced) {
    // Times are minutes from midnight, so this is 750 and fits one contact alone.
    if (contact.time == 12 * 60 + 30) {
      ASSERT_TRUE(add_mark(data.marks, data.book, contact, 206));
    }
  }
  // Noon and 3 h 4 min 5 s make 15:04:05, expected as 150405: the single digits show whether the
  // time is padded with zeros.
  std::string text = marks_file_text(data.marks, "1.0.0", NOW + 3 * 3600 + 4 * 60 + 5);
  // Three records for four marks, as the one with the Latin-1 call is not written. The records
  // come out by date and, within OH2ABC's day, by time, not in the order of the log. STATE is
  // padded to three digits, 5 to 005, and DXCC follows the municipality: 5 for Åland, 224 for the
  // rest of Finland.
  EXPECT_EQ(text,
            "Yhteyksien kunnat, merkitty ohjelmalla kunnat\r\n"
            "<ADIF_VER:5>3.1.6\r\n<PROGRAMID:6>kunnat\r\n<PROGRAMVERSION:5>1.0.0\r\n"
            "<CREATED_TIMESTAMP:15>20250101 150405\r\n<EOH>\r\n"
            "<CALL:5>OH0AB <QSO_DATE:8>20231231 <BAND:2>2m <MODE:3>SSB <DXCC:1>5 <STATE:3>005 "
            "<EOR>\r\n"
            "<CALL:6>OH2ABC <QSO_DATE:8>20240105 <TIME_ON:4>0905 <BAND:3>40m <MODE:3>FT8 "
            "<DXCC:3>224 <STATE:3>125 <EOR>\r\n"
            "<CALL:6>OH2ABC <QSO_DATE:8>20240105 <TIME_ON:4>1230 <BAND:3>20m <MODE:2>CW "
            "<DXCC:3>224 <STATE:3>206 <EOR>\r\n");
  // Read back by the program's own reader, the file gives every contact its municipality.
  con.data_files["MERKITYT.ADI"] = text;
  // A copy, because the load below replaces data.marks with what it reads.
  mark_set before = data.marks;
  load_marks_file(con, data);
  ASSERT_EQ(data.marks.marks.size(), before.marks.size() - 1);  // all but the 8-bit call
  // Comparing by index works because the mark that was not written is the last one in before, so
  // the others keep their places.
  for (size_t i = 0; i < data.marks.marks.size(); i++) {
    const contact_mark& a = data.marks.marks[i];
    const contact_mark& b = before.marks[i];
    EXPECT_STREQ(a.call, b.call);
    EXPECT_STREQ(a.mode, b.mode);
    EXPECT_EQ(a.date, b.date);
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.band, b.band);
    EXPECT_EQ(a.number, b.number);
  }
  EXPECT_EQ(placed_numbers(), (std::vector<int>{5, 206, 206}));  // 125 counts as Helsinki
  EXPECT_EQ(data.book.broken_marks, 0);
  EXPECT_EQ(data.book.unknown_marks, 0);
}

// A mark is for the logger to match to its contact: the fields as the log has them, TIME_ON
// with its seconds where the log gives them, and STATE the number the user gave, or the one
// the accepted proposal names (a former municipality's own).
TEST_F(Marks, ARecordOfTheFileIsTheContactAsTheLogHasItWithTheNumberGiven) {
  // Seconds are kept as logged, even 00 in 090500, but 164799 has none that are valid and becomes
  // 1647. Enter on the proposal from "Huopalahti KP20" writes 125, not the current 206, and no
  // field is written for a mode the log lacks.
  struct record_case {
    std::string log;
    const char* keys;
    std::string written;
  } cases[] = {
      {"<CALL:6>OH2ABC<QSO_DATE:8>20240105<TIME_ON:6>164738<BAND:3>20m<MODE:2>CW", "206\r",
       "<CALL:6>OH2ABC <QSO_DATE:8>20240105 <TIME_ON:6>164738 <BAND:3>20m <MODE:2>CW "
       "<DXCC:3>224 <STATE:3>206 <EOR>\r\n"},
      {"<CALL:6>oh2abc<QSO_DATE:8>20240105<TIME_ON:4>1647<BAND:3>20M<MODE:3>ft8", "206\r",
       "<CALL:6>OH2ABC <QSO_DATE:8>20240105 <TIME_ON:4>1647 <BAND:3>20m <MODE:3>FT8 "
       "<DXCC:3>224 <STATE:3>206 <EOR>\r\n"},
      {"<CALL:6>OH2ABC<QSO_DATE:8>20240105<TIME_ON:6>164799<FREQ:7>144.300", "206\r",
       // Seconds that are none: the minute the program counts.
       "<CALL:6>OH2ABC <QSO_DATE:8>20240105 <TIME_ON:4>1647 <BAND:2>2m <DXCC:3>224 "
       "<STATE:3>206 <EOR>\r\n"},
      {"<CALL:6>OH2ABC<QSO_DATE:8>20240105<TIME_ON:6>090500<BAND:3>40m", "125\r",
       "<CALL:6>OH2ABC <QSO_DATE:8>20240105 <TIME_ON:6>090500 <BAND:3>40m <DXCC:3>224 "
       "<STATE:3>125 <EOR>\r\n"},
      {"<CALL:6>OH2ABC<QSO_DATE:8>19440105<BAND:3>40m<QTH:15>Huopalahti KP20", "\r",
       "<CALL:6>OH2ABC <QSO_DATE:8>19440105 <BAND:3>40m <DXCC:3>224 <STATE:3>125 "
       "<EOR>\r\n"},
      {"<CALL:6>OH0ABC<QSO_DATE:8>20240105<BAND:3>40m", "Geta\r",
       "<CALL:6>OH0ABC <QSO_DATE:8>20240105 <BAND:3>40m <DXCC:1>5 <STATE:3>005 <EOR>\r\n"},
  };
  for (const record_case& c : cases) {
    con.saved.clear();
    // load() gets no marks file below, so one left by an earlier case would be read, and the first
    // answer would be added to it instead of making a new file.
    con.data_files.erase("MERKITYT.ADI");
    load({record(c.log)});
    con.type(c.keys);
    con.pause();
    con.type(" ");
    mark_form(con, data);
    const std::string& saved = con.saved["MERKITYT.ADI"];
    // The header holds the time of writing and is left out of the comparison; 7 is the length of
    // "<EOH>\r\n".
    size_t body = saved.find("<EOH>\r\n");
    ASSERT_NE(body, std::string::npos) << c.log;
    EXPECT_EQ(saved.substr(body + 7), c.written) << c.log;
  }
}

TEST_F(Marks, AFileThatCouldNotBeReadWholeIsNeverWrittenOver) {
  // Two causes with the same result. In the first the console would save, but the file holds a
  // broken record, so the program must not try; in the second the file is empty and in order, and
  // the refusal comes from the save itself.
  for (save_result answer : {save_result::saved, save_result::not_a_regular_file}) {
    con.saved.clear();
    con.save_answer = answer;
    const std::string file =
        answer == save_result::saved ? "<CALL:6>OH9ABC<QSO_DATE:8>2024<EOR>" : "";
    load({record("<CALL:6>OH2ABC<QSO_DATE:8>20240105<BAND:3>20m")}, &file);
    con.take_screen();
    // The answer, a key for the message that nothing was written, and Esc.
    con.type("206\r \x1b");
    mark_form(con, data);
    std::string screen = con.take_screen();
    if (answer == save_result::saved) {
      EXPECT_NE(screen.find("MERKITYT.ADI ei ole ehj\x84: en kirjoita sen p\x84\x84lle"),
                std::string::npos)
          << screen;
      EXPECT_TRUE(con.saved.empty());
    } else {
      EXPECT_NE(screen.find("MERKITYT.ADI ei ole tavallinen tiedosto: en kirjoita sen "
                            "p\x84\x84lle!\r\n" +
                            WAIT),
                std::string::npos)
          << screen;
    }
    EXPECT_EQ(placed_numbers(), std::vector<int>{206}) << "counted in this run all the same";
  }
}

// What matters is whether the text can be a marks file, not its name. A file with no ADIF in it is
// flagged, and HTML is no exception for its angle brackets; an empty file, a header alone and
// records without a header can all be added to.
TEST_F(Marks, AFileOfTheUsersOwnUnderTheNameIsNoMarksFile) {
  const std::pair<std::string, bool> cases[] = {
      {"my important notes\nabout the contest\n", true},
      {"<html><body>notes</body></html>", true},
      {"", false},
      {"Made by kunnat <EOH>\r\n", false},
      {"<CALL:6>OH2ABC<QSO_DATE:8>20240105<STATE:3>206<EOR>", false},
  };
  for (const auto& [file, kept] : cases) {
    mark_set marks;
    FILE* in = stream_of(file);
    // The last argument is the latest date a mark may have, as year, month and day in one number.
    // It is set far ahead so that no date here is refused.
    read_marks(marks, data.registry, in, 20991231);
    fclose(in);
    EXPECT_EQ(marks.unreadable, kept) << file;
  }
}

// The record that answering 206 to OH5NEW's contact adds to the file.
const std::string NEW_RECORD =
    "<CALL:6>OH5NEW <QSO_DATE:8>20240105 <BAND:3>20m <MODE:2>CW <DXCC:3>224 <STATE:3>206 "
    "<EOR>\r\n";

// The old content has to survive byte for byte, including what the program has no use for: another
// logger's header, names and comments, tags in small letters, blanks between records, and two
// records for one contact. Writing the records anew from the marks would lose all of these.
TEST_F(Marks, EachRecordReadIsWrittenBackAsItWas) {
  struct kept_case {
    const char* what;
    std::string file;
    // Records are counted, not contacts: the same contact twice makes 2. The count also picks the
    // word, merkinnän for 1 and merkintää for the others, 0 included.
    int read;               // as the start counts them
    // Empty where the file already ends with a line end; otherwise a line end has to come first,
    // so that the new record does not continue the last line.
    const char* separator;  // written between the file and the record added
  } cases[] = {
      {"another program's header and fields beyond the match",
       "Exported by Logger 2.1\r\n<ADIF_VER:5>3.1.4 <PROGRAMID:6>Logger\r\n<EOH>\r\n"
       "<CALL:6>OH2ABC <QSO_DATE:8>20240105 <TIME_ON:6>123059 <FREQ:6>14.025 <MODE:2>CW "
       "<NAME:5>Pekka <COMMENT:9>portable! <STATE:3>204 <EOR>\r\n",
       1, ""},
      {"a call beyond ASCII, line ends of one byte",
       "<CALL:7>OH2\xc3\x84"
       "BC<QSO_DATE:8>20240105<BAND:3>20m<STATE:3>206<EOR>\n"
       "<call:6>oh2abc<qso_date:8>20240105<band:3>20M<state:3>204<eor>\n",
       2, ""},
      {"two records apart by their modes alone",
       record("<CALL:6>OH2ABC<QSO_DATE:8>20240105<TIME_ON:4>1230<BAND:2>2m<MODE:2>FM"
              "<STATE:3>204") +
           record("<CALL:6>OH2ABC<QSO_DATE:8>20240105<TIME_ON:4>1230<BAND:2>2m<MODE:3>SSB"
                  "<STATE:3>341"),
       2, ""},
      {"one contact twice, and blanks between the records",
       "<EOH>\r\n\r\n" + record("<CALL:6>OH2ABC<QSO_DATE:8>20240105<STATE:3>204") + "  " +
           record("<CALL:6>OH2ABC<QSO_DATE:8>20240105<STATE:3>341") + "\r\n",
       2, ""},
      {"no line end after the last record", "<CALL:6>OH2ABC<QSO_DATE:8>20240105<STATE:3>204<EOR>",
       1, "\r\n"},
      {"a header alone", "Made by hand\n<EOH>", 0, "\r\n"},
  };
  const std::string log = record("<CALL:6>OH5NEW<QSO_DATE:8>20240105<BAND:3>20m<MODE:2>CW");
  for (const kept_case& c : cases) {
    con.saved.clear();
    con.take_screen();
    load({log}, &c.file);
    EXPECT_EQ(con.take_screen(), "Luin " + std::to_string(c.read) +
                                     (c.read == 1 ? " merkinn\x84n" : " merkint\x84\x84") +
                                     " tiedostosta MERKITYT.ADI\r\n")
        << c.what;
    con.type("206\r");
    mark_form(con, data);
    // saved holds the whole file after the append, so one comparison covers both the old bytes and
    // the record added.
    EXPECT_EQ(con.saved["MERKITYT.ADI"], c.file + c.separator + NEW_RECORD) << c.what;
  }
}

// Each answer is kept at once, at the end of the file, in a time that does not grow with the
// answers before; the file is written whole where there is none to add to, where it ends in a
// record cut short (which is then left out), and when P takes an answer back.
TEST_F(Marks, AnswersGoToTheEndOfTheFileWhichIsWrittenWholeOnlyWhereTheyCannot) {
  const std::string log = record("<CALL:6>OH5NEW<QSO_DATE:8>20240105<BAND:3>20m<MODE:2>CW") +
                          record("<CALL:5>OH6XX<QSO_DATE:8>20240106<TIME_ON:6>164738<BAND:3>40m");
  const std::string kept = "<EOH>\r\n" + record("<CALL:5>OH0AB<QSO_DATE:8>20231231<STATE:3>005");
  const std::string oh6 =
      "<CALL:5>OH6XX <QSO_DATE:8>20240106 <TIME_ON:6>164738 <BAND:3>40m <DXCC:3>224 "
      "<STATE:3>341 <EOR>\r\n";
  // Ends before the program's version and the time of writing, which differ from run to run; a new
  // file is compared with this much of its header and then from <EOH> on.
  const std::string header =
      "Yhteyksien kunnat, merkitty ohjelmalla kunnat\r\n<ADIF_VER:5>3.1.6\r\n"
      "<PROGRAMID:6>kunnat\r\n";
  struct write_case {
    const char* what;
    const std::string* file;  // null: none
    std::vector<std::string> keys;
    std::vector<std::string> writes;
    std::string saved;  // "new" for the header of a new file
  } cases[] = {
      {"two answers added",
       &kept,
       {"206\r", "341\r"},
       {"append", "append"},
       kept + NEW_RECORD + oh6},
      {"the first makes the file",
       nullptr,
       {"206\r", "341\r"},
       {"save", "append"},
       "new" + NEW_RECORD + oh6},
      {"the record cut at the end left out",
       nullptr,
       {"206\r", "341\r"},
       {"save", "append"},
       kept + NEW_RECORD + oh6},
      {"P writes the file whole", &kept, {"206\r", "p\r", "\x1b"}, {"append", "save"}, kept},
  };
  const std::string cut = kept + "<CALL:5>OH0AB <QSO_DA";
  // The text is declared after the table, so its address is put in here. The index ties it to the
  // third case, and cases must not be added or moved before that one without changing it.
  cases[2].file = &cut;
  for (const write_case& c : cases) {
    con.saved.clear();
    con.writes.clear();
    // A null file makes load() leave the console's file alone, so the one from the case before has
    // to go first for "none" to be true.
    con.data_files.erase("MERKITYT.ADI");
    load({log}, c.file);
    for (const std::string& keys : c.keys) {
      con.type(keys);
      con.pause();
    }
    con.type(" ");
    mark_form(con, data);
    std::vector<std::string> writes;
    for (const std::string& write : c.writes) {
      writes.push_back(write + " MERKITYT.ADI");
    }
    EXPECT_EQ(con.writes, writes) << c.what;
    std::string saved = con.saved["MERKITYT.ADI"];
    // The three letters of "new" are a sign for the test and not part of the file, hence
    // substr(3). Other cases give the whole file and are compared to the last byte.
    if (c.saved.compare(0, 3, "new") == 0) {
      EXPECT_EQ(saved.compare(0, header.size(), header), 0) << c.what << saved;
      size_t body = saved.find("<EOH>\r\n");
      ASSERT_NE(body, std::string::npos) << c.what;
      EXPECT_EQ(saved.substr(body + 7), c.saved.substr(3)) << c.what;
    } else {
      EXPECT_EQ(saved, c.saved) << c.what;
    }
    // What the program holds is what the file holds: read back, the same marks, none broken.
    mark_set back;
    FILE* in = stream_of(saved);
    read_marks(back, data.registry, in, data.book.latest_date);
    fclose(in);
    EXPECT_EQ(back.marks.size(), data.marks.marks.size()) << c.what;
    EXPECT_EQ(back.broken, 0) << c.what;
    EXPECT_EQ(data.marks.bytes, saved) << c.what;
    // With a file already held, its own header is used again: the version and the time given here
    // do not show in the result, even for the files made new by the first answer.
    EXPECT_EQ(marks_file_text(data.marks, "1.0.0", NOW), saved) << c.what;
  }
}

// In the third case the contact without a time is answered first. A mark without a time fits any
// time of that call, day, band and mode, so at the next start it would place the 08:00 contact as
// well; the form therefore gives 204 to both at once and says so.
TEST_F(Marks, TheModeTellsTwoContactsOfAMinuteApartAndTheFileSaysWhenNothingDoes) {
  const std::string rover = "<CALL:7>OH3XY/P<QSO_DATE:8>20240601<BAND:2>2m";
  const std::string question = "Esc = lopeta): ";
  struct alike_case {
    const char* what;
    std::string log;
    std::string keys;        // after Y
    std::string file;        // the records written, after the header
    // What a second load of the same log gets from the file written. It has to equal what the user
    // saw in the form, or the file would say something else than was answered.
    std::vector<int> again;  // the municipalities the file gives at the next start
    std::string shown;       // on the screen after the first answer
  } cases[] = {
      {"one minute, two modes",
       record(rover + "<TIME_ON:4>0800<MODE:2>FM") + record(rover + "<TIME_ON:4>0800<MODE:3>SSB"),
       "204\r341\r",
       "<CALL:7>OH3XY/P <QSO_DATE:8>20240601 <TIME_ON:4>0800 <BAND:2>2m <MODE:2>FM <DXCC:3>224 "
       "<STATE:3>204 <EOR>\r\n"
       "<CALL:7>OH3XY/P <QSO_DATE:8>20240601 <TIME_ON:4>0800 <BAND:2>2m <MODE:3>SSB "
       "<DXCC:3>224 <STATE:3>341 <EOR>\r\n",
       {204, 341},
       "  = 204 Espoo\r\n\r\nOH3XY/P:\r\n  1.6.2024 08:00 2m SSB\r\n"},
      {"no time, two modes",
       record(rover + "<MODE:2>FM") + record(rover + "<MODE:3>SSB"),
       "204\r341\r",
       "<CALL:7>OH3XY/P <QSO_DATE:8>20240601 <BAND:2>2m <MODE:2>FM <DXCC:3>224 <STATE:3>204 "
       "<EOR>\r\n"
       "<CALL:7>OH3XY/P <QSO_DATE:8>20240601 <BAND:2>2m <MODE:3>SSB <DXCC:3>224 <STATE:3>341 "
       "<EOR>\r\n",
       {204, 341},
       "  = 204 Espoo\r\n\r\nOH3XY/P:\r\n  1.6.2024 --:-- 2m SSB\r\n"},
      {"no time and a time, one mode",
       record(rover + "<TIME_ON:4>0800<MODE:2>FM") + record(rover + "<MODE:2>FM"),
       "204\r",
       "<CALL:7>OH3XY/P <QSO_DATE:8>20240601 <BAND:2>2m <MODE:2>FM <DXCC:3>224 <STATE:3>204 "
       "<EOR>\r\n"
       "<CALL:7>OH3XY/P <QSO_DATE:8>20240601 <TIME_ON:4>0800 <BAND:2>2m <MODE:2>FM <DXCC:3>224 "
       "<STATE:3>204 <EOR>\r\n",
       {204, 204},
       "  = 204 Espoo\r\n  My\x94s t\x84m\x84 yhteys sai sen, koska MERKITYT.ADI ei erota "
       "niit\x84:\r\n  1.6.2024 08:00 2m FM\r\n\r\nKaikki tunnukset k\x84yty l\x84pi."},
  };
  for (const alike_case& c : cases) {
    con.saved.clear();
    con.data_files.clear();
    load({c.log});
    // Had the reader taken the second record for a copy of the first, there would be a single
    // contact and the case would show nothing.
    ASSERT_EQ(data.book.unplaced.size(), 2u) << c.what << ": no copy of the other";
    con.take_screen();
    con.type("y\r");
    con.pause();
    // Typed one character at a time with a pause only after Enter, so each answer ends at its own
    // prompt and the next one starts after the screen has been drawn again.
    for (char key : c.keys) {
      con.type(std::string(1, key));
      if (key == '\r') {
        con.pause();
      }
    }
    con.type(" ");
    mark_form(con, data);
    std::string screen = con.take_screen();
    EXPECT_NE(screen.find(c.shown), std::string::npos) << c.what << screen;
    const std::string& saved = con.saved["MERKITYT.ADI"];
    size_t header_end = saved.find("<EOH>\r\n");
    ASSERT_NE(header_end, std::string::npos) << c.what;
    EXPECT_EQ(saved.substr(header_end + 7), c.file) << c.what;
    // Plays the next start: the book is emptied, the same log read again and the municipalities
    // taken from the saved file alone.
    load({c.log}, &saved);
    EXPECT_EQ(placed_numbers(), c.again) << c.what;
  }
}

// The refusal has to come before the line "  = 206", as the user would otherwise see as given an
// answer that is kept nowhere.
TEST_F(Marks, MoreMarksThanTheProgramKeepsAreToldAtStartAndRefusedBeforeTheAnswerIsShown) {
  const std::string mark = record("<CALL:5>OH9ZZ<QSO_DATE:8>20200101<BAND:3>20m<STATE:3>206");
  const std::string log = record("<CALL:6>OH5NEW<QSO_DATE:8>20240105<BAND:3>20m<MODE:2>CW");
  // Exactly full and two over. Both tell of 524288 marks read, and only the second adds that 2 are
  // left out; the answer is refused in both.
  for (int records : {MAX_MARKS, MAX_MARKS + 2}) {
    con.saved.clear();
    con.take_screen();
    // The same record over and over, each of them counted: repeats are not merged on reading and
    // fill the room like different ones.
    const std::string file = repeat(mark, records);
    load({log}, &file);
    std::string start = con.take_screen();
    EXPECT_EQ(start.find("Luin 524288 merkint\x84\x84 tiedostosta MERKITYT.ADI\r\n"), 0u)
        << start.substr(0, 200);
    // Compares two truths, so the message must be there when there are too many and must be
    // missing when the file is just full. Only 200 characters are printed on failure, which keeps
    // the report short.
    EXPECT_EQ(start.find("MERKITYT.ADI:ss\x84 on 2 merkint\x84\x84 enemm\x84n kuin ohjelma "
                         "pit\x84\x84: ne j\x84\x84v\x84t pois.\r\n" +
                         WAIT) != std::string::npos,
              records > MAX_MARKS)
        << start.substr(0, 200);
    con.type("206\r");
    con.pause();
    con.type(" ");
    con.pause();
    con.type("\x1b");
    mark_form(con, data);
    std::string screen = con.take_screen();
    EXPECT_NE(
        screen.find("Kunnan numero tai nimi: 206\r\nMerkint\x94j\x84 on jo liikaa!\r\n" + WAIT),
        std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("  = 206"), std::string::npos) << screen;
    EXPECT_TRUE(con.saved.empty());
  }
}

// The program remembers the file as it left it. When the file differs at the next answer, it is
// read again and this run's answers are put on top, so neither the other program's marks nor the
// user's are lost.
TEST_F(Marks, AFileChangedByAnotherProgramIsReadAgainBeforeASave) {
  const std::string first = record("<CALL:6>OH2ABC<QSO_DATE:8>20240105<BAND:3>20m<STATE:3>204");
  const std::string log = record("<CALL:6>OH5NEW<QSO_DATE:8>20240105<BAND:3>20m<MODE:2>CW") +
                          record("<CALL:5>OH6XX<QSO_DATE:8>20240106<BAND:3>40m") +
                          record("<CALL:5>OH7YY<QSO_DATE:8>20240107<BAND:3>80m");
  const std::string oh6 =
      "<CALL:5>OH6XX <QSO_DATE:8>20240106 <BAND:3>40m <DXCC:3>224 <STATE:3>206 <EOR>\r\n";
  // What the other program writes over the file the first answer left.
  struct change_case {
    const char* what;
    // The word "after" at the beginning stands for the file left by the first answer and is
    // replaced below. The second case does without it: its file lacks OH5NEW's record, as if
    // another run had saved an older state, and that record has to be written again with OH6XX's.
    std::string written;  // the file after the first answer is given as after
    std::string saved;    // after the second answer, the file after it; empty: none
    std::string shown;
    // In rising order, as the result is sorted before the comparison. In the first two cases 206
    // for OH5NEW and OH6XX are this run's answers and 341 for OH7YY is the other program's mark;
    // with the broken record only the two answers are left.
    std::vector<int> placed;  // the municipalities of the book's contacts, in order
  } cases[] = {
      {"a record added by a logger",
       "after" + record("<CALL:5>OH7YY<QSO_DATE:8>20240107<BAND:3>80m<STATE:3>341"),
       "after" + record("<CALL:5>OH7YY<QSO_DATE:8>20240107<BAND:3>80m<STATE:3>341") + oh6,
       "MERKITYT.ADI oli muuttunut: luin sen uudelleen, 3 merkint\x84\x84.\r\n" + WAIT,
       {206, 206, 341}},
      {"the first answer lost by a second run",
       first + record("<CALL:5>OH7YY<QSO_DATE:8>20240107<BAND:3>80m<STATE:3>341"),
       first + record("<CALL:5>OH7YY<QSO_DATE:8>20240107<BAND:3>80m<STATE:3>341") + NEW_RECORD +
           oh6,
       "MERKITYT.ADI oli muuttunut: luin sen uudelleen, 2 merkint\x84\x84.\r\n" + WAIT,
       {206, 206, 341}},
      {"a broken record written",
       "after<CALL:5>OH7YY<QSO_DATE:8>2024<EOR>\r\n",
       "",
       "MERKITYT.ADI on muuttunut, eik\x84 se ole ehj\x84: en kirjoita sen p\x84\x84lle, "
       "merkinn\x84t p\x84tev\x84t vain nyt!\r\n" +
           WAIT,
       {206, 206}},
  };
  for (const change_case& c : cases) {
    con.saved.clear();
    con.data_files.clear();
    load({log}, &first);
    con.type("206\r");
    con.pause();
    // The first answer is saved; then the other program writes.
    con.type("\x1b");
    mark_form(con, data);
    // A copy and not a reference, since saved is emptied below while this text is still needed for
    // the expected file.
    const std::string after = con.saved["MERKITYT.ADI"];
    ASSERT_EQ(after, first + NEW_RECORD) << c.what;
    std::string written = c.written;
    if (written.compare(0, 5, "after") == 0) {
      written.replace(0, 5, after);
    }
    con.write_as_another_program("MERKITYT.ADI", written);
    con.saved.clear();
    con.take_screen();
    con.type("206\r");  // OH6XX's; OH5NEW has one
    con.pause();
    con.type(" ");
    con.pause();
    con.type("\x1b");
    mark_form(con, data);
    std::string screen = con.take_screen();
    // The answer is accepted first and the news of the changed file follows straight after it: the
    // change is noticed at the save, not while the form waits.
    EXPECT_NE(screen.find("  = 206 Helsinki\r\n" + c.shown), std::string::npos) << c.what << screen;
    std::string expected = c.saved;
    if (expected.compare(0, 5, "after") == 0) {
      expected.replace(0, 5, after);
    }
    if (expected.empty()) {
      EXPECT_TRUE(con.saved.empty()) << c.what;
    } else {
      EXPECT_EQ(con.saved["MERKITYT.ADI"], expected) << c.what;
    }
    // The other program's marks count as they would at start; this run's answers all the same.
    std::vector<int> placed = placed_numbers();
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(placed, c.placed) << c.what;
  }
}

TEST_F(Marks, HAcceptsEveryProposalPTakesTheLastAnswerBackAndLChangesAndRemovesMarks) {
  // A station that moved from Helsinki to Tampere: the contact nearest in time proposes, not
  // the most frequent municipality.
  const std::string moved = "<CALL:6>OH2MOV<BAND:3>20m<QSO_DATE:8>";
  std::string log =
      record(moved + "20050301<STATE:3>206") + record(moved + "20080301<STATE:3>206") +
      record(moved + "20110301<STATE:3>206") + record(moved + "20160301<STATE:3>341") +
      record(moved + "20180301<STATE:3>341") + record(moved + "20190601") +
      record("<CALL:6>OH2NON<QSO_DATE:8>20190601<BAND:3>20m") +
      record("<CALL:6>OH2QTH<QSO_DATE:8>20190601<BAND:3>20m<QTH:14>Espoo, Finland");
  load({log});
  int identified = data.book.identified;
  // H and K accept both proposals, and P takes back both as one step. Then 206 is given to OH2MOV,
  // changed to Tampere in the list and removed there; the space answers the message of an empty
  // list. K goes without Enter, as the question takes a single key.
  for (const char* keys :
       {"h\r", "k", "p\r", "206\r", "l\r", "1\r", "tampere\r", "1\r", "-\r", " ", "\x1b"}) {
    con.type(keys);
    con.pause();
  }
  mark_form(con, data);
  std::string screen = con.take_screen();
  const std::string first_call =
      "OH2MOV, 1 yhteys ilman kuntaa:\r\n  1.6.2019 --:-- 20m ?\r\n\r\n"
      "Ehdotus: 341 Tampere: 2 yhteytt\x84 2016-2018\r\n" +
      KEYS_PROPOSED;
  EXPECT_NE(screen.find("<clear>Merkitse yhteyksien kunnat: tunnus 1/3\r\n\r\n" + first_call +
                        "h\r\n"
                        "<clear>Ehdotus on 2 tunnukselle, 2 yhteydelle:\r\n\r\n"
                        "  OH2MOV       1  341 Tampere: 2 yhteytt\x84 2016-2018\r\n"
                        "  OH2QTH       1  204 Espoo (QTH Espoo, Finland)\r\n\r\n"
                        "Hyv\x84ksyt\x84\x84nk\x94 kaikki ehdotukset? K/E K\r\n"
                        "<clear>Merkitse yhteyksien kunnat: tunnus 2/3\r\n"
                        "Edellinen: 2 ehdotusta hyv\x84ksytty, 2 yhteytt\x84\r\n\r\n"
                        "OH2NON, 1 yhteys ilman kuntaa:\r\n  1.6.2019 --:-- 20m ?\r\n\r\n"
                        "- = ohita, Y = yhteys kerrallaan, H = hyv\x84ksy kaikki ehdotukset,\r\n"
                        "P = peru edellinen, L = luettelo merkinn\x94ist\x84, Esc = lopeta\r\n"
                        "Kunnan numero tai nimi: p\r\n"
                        // Taken back: the first call is asked again, without P.
                        "<clear>Merkitse yhteyksien kunnat: tunnus 1/3\r\n\r\n" +
                        first_call +
                        "206\r\n  = 206 Helsinki\r\n"
                        "<clear>Merkitse yhteyksien kunnat: tunnus 2/3\r\n"
                        "Edellinen: OH2MOV = 206 Helsinki, 1 yhteys\r\n\r\nOH2NON"),
            std::string::npos)
      << screen;
  const std::string list = "<clear>Merkinn\x84t tunnuksittain (1), sivu 1/1:\r\n\r\n";
  const std::string keys =
      "\r\nRivin numero = muuta tai poista, Enter = seuraava sivu, Esc = takaisin: ";
  const std::string ask = "Uusi kunta (numero tai nimi), - = poista, Esc = peru: ";
  // The list is drawn again after each change with the new value, and after the last removal the
  // form returns to the call it was at, 2/3, without the line on the previous answer.
  EXPECT_NE(screen.find("Kunnan numero tai nimi: l\r\n" + list +
                        "   1 OH2MOV     1.6.2019              206 Helsinki (1)\r\n" + keys +
                        "1\r\n   1 OH2MOV     1.6.2019              206 Helsinki (1)\r\n" + ask +
                        "tampere\r\n" + list +
                        "   1 OH2MOV     1.6.2019              341 Tampere (1)\r\n" + keys +
                        "1\r\n   1 OH2MOV     1.6.2019              341 Tampere (1)\r\n" + ask +
                        "-\r\n<clear>Merkint\x94j\x84 ei ole.\r\n" + WAIT +
                        "<clear>Merkitse yhteyksien kunnat: tunnus 2/3\r\n\r\nOH2NON"),
            std::string::npos)
      << screen;
  // Each change was saved, and counts: none is left.
  EXPECT_TRUE(data.marks.marks.empty());
  // The file remains with its header but without records. Each mark was given and taken away
  // again, so the counts below are back at what the logs alone gave: the five contacts with a
  // STATE.
  EXPECT_EQ(con.saved["MERKITYT.ADI"].find("<CALL"), std::string::npos)
      << con.saved["MERKITYT.ADI"];
  EXPECT_EQ(data.book.identified, identified);
  EXPECT_EQ(data.book.contacts.size(), 5u);
}

}  // namespace
