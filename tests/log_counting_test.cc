/*
 * Runs ADIF logs held in strings through the whole counting path and checks what comes out at its
 * end. Text goes through read_log into a log_book, which keeps contacts with a municipality apart
 * from those without one; finish_log_book closes the reading, and count_certificate turns the book
 * into progress for one certificate. The fixture shares one register, one book and one set of
 * tables, so a test that starts a new scenario must clear the book first, while repeated reads
 * without clearing stand for several logs loaded together. Most tests are tables of cases, run in
 * a loop that names the failing case. The last tests check band names by themselves and QTH names
 * against the register's own lookup.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/swedish_names.h"
#include "log/bands.h"
#include "log/log_book.h"
#include "log/progress.h"
#include "support.h"

namespace {

// Given to clear_log_book as the present moment, so what counts as a future date does not depend
// on the day the tests run. With this value 20250102, tomorrow, is accepted as a contact's date
// and 20250103 is refused.
const time_t NOW = 1735732800;  // 1.1.2025 12:00 UTC

// Shared state of the tests: the register is set up once per test and then only looked up, the
// book gathers what read() gives it, and the tables hold the result of the latest count(). The
// usual order is clear, read one or more logs, count, then look at the returned progress, the book
// and the tables.
class LogCounting : public ::testing::Test {
 protected:
  void SetUp() override {
    // Slots are positions in this register, so the tests get them by current_slot_of_number and do
    // not write them as constants.
    registry = register_of(LOG_TEST_REGISTER);
    clear_log_book(book, NOW);
  }
  // Adds one log to the book without clearing it, so two calls mean two logs, which matters for
  // copies and for confirmations that come from another log. With the default own_slot of -1 the
  // station has no municipality, and a contact without MY_STATE then falls under
  // OWN_DISTRICT_UNKNOWN.
  void read(const std::string& log, int own_slot = -1) {
    FILE* in = stream_of(log);
    read_log(book, registry, in, "LOKI.ADI");
    // Comes after read_log because it concerns the contacts just read: those without MY_STATE take
    // the station's municipality as their own.
    set_station_municipality(book, registry, own_slot);
    fclose(in);
  }
  // Where the log's one contact went: "abroad", "no municipality", "unknown NNN" or the
  // name of the current municipality it counts as.
  std::string placed() {
    // Checked first because a contact abroad is in none of the places looked at below. A dropped
    // record leaves in_finland at 0 too, so the records given here must be whole and their dates,
    // if any, valid.
    if (book.in_finland == 0) {
      return "abroad";
    }
    // book.contacts holds the contacts with a municipality. The slot stored there is already the
    // current one, so STATE 150, a former number, gives the name Turku.
    if (static_cast<int>(book.contacts.size()) == 1) {
      return registry.municipalities[book.contacts[0].slot].name;
    }
    // unknown_numbers is indexed by the municipality number itself. The first number with a count
    // is enough, as the book holds a single contact here.
    for (int number = 0; number < MUNICIPALITY_NUMBERS; number++) {
      if (book.unknown_numbers[number] > 0) {
        return "unknown " + std::to_string(number);
      }
    }
    // The question mark matches no expected place, so a book in an unforeseen state fails the
    // case.
    return static_cast<int>(book.unplaced.size()) == 1 ? "no municipality" : "?";
  }
  // Finishes the book, counts it for the first certificate in the text and returns the progress to
  // be shown, that of the own district chosen. The tables keep the figures of the other own
  // districts until the next count. It may be called repeatedly on one book, with other
  // certificates or after further reads; the tests do both.
  certificate_progress count(const std::string& ohcas) {
    finish_log_book(book);
    certificate_set set = certificates_of(ohcas, registry);
    count_certificate(book, registry, set.certificates[0], tables);
    return shown_progress(tables);
  }

  municipality_register registry{};
  log_book book;
  progress_tables tables{};
};

// One contact and where it should go. The record is a std::string and not a char pointer because
// one case holds a NUL byte, at which a C string would end. The loop adds the <EOR>.
struct placing_case {
  std::string record;
  const char* place;
};

TEST_F(LogCounting, FindsTheCountryAndTheMunicipalityOfAContact) {
  // A call ending in /MM or /AM is abroad even with DXCC 224, but /AMX is no such ending. DXCC 224
  // and 5 mean Finland whatever the call, and 0224 reads as 224; the five digits of 00230 and the
  // broken "2 4" are passed over, and the prefix decides. QTH:11 counts the letters of the name,
  // which takes 12 bytes in UTF-8, and the name is still found. The literal with \x1b is split in
  // two because the 5 would otherwise be taken into the hex escape.
  const placing_case cases[] = {
      // In Finland: by DXCC, else by the prefix of the call's first part.
      {"<CALL:6>OH2ABC<STATE:3>206", "Helsinki"},
      {"<CALL:8>OH2ABC/P<STATE:3>206", "Helsinki"},
      {"<CALL:10>OH0/OH2ABC<STATE:3>005", "Geta"},
      {"<CALL:5>OG5AA<STATE:3>189", "Turku"},
      {"<CALL:5>OF1AA<DXCC:1>5<STATE:3>005", "Geta"},
      {"<CALL:5>DL1AA<DXCC:3>224<STATE:3>206", "Helsinki"},
      {"<CALL:9>DL/OH2ABC<STATE:3>206", "abroad"},
      {"<CALL:5>OJ0AA<STATE:3>005", "abroad"},
      {"<CALL:6>OH2ABC<DXCC:3>230<STATE:3>206", "abroad"},
      {"<CALL:4>OHAA<STATE:3>206", "abroad"},
      {"<CALL:9>OH2ABC/MM<STATE:3>206", "abroad"},
      {"<CALL:9>OH2ABC/AM<DXCC:3>224<STATE:3>206", "abroad"},
      {"<CALL:8>OH2AB/MM<STATE:3>206", "abroad"},
      {"<CALL:11>OH2ABCDE/mm<STATE:3>206", "abroad"},
      {"<CALL:10>OH2ABC/AMX<STATE:3>206", "Helsinki"},
      {"<CALL:3>oh2<STATE:3>206", "Helsinki"},
      {"<CALL:2>OH<STATE:3>206", "abroad"},
      {"<CALL:4>oj0a<STATE:3>005", "abroad"},
      {"<CALL:6>K1ABCD<DXCC:4>0224<STATE:3>206", "Helsinki"},
      {"<CALL:6>OH2ABC<DXCC:5>00230<STATE:3>206", "Helsinki"},
      {"<CALL:6>OH2ABC<DXCC:3>2 4<STATE:3>206", "Helsinki"},
      // The number: one to three digits of STATE, which goes before QTH.
      {"<CALL:5>OH0AA<STATE:2>05", "Geta"},
      {"<CALL:6>OH2ABC<STATE:3>206<QTH:5>Turku", "Helsinki"},
      {"<CALL:6>OH2ABC<STATE:4>0206", "no municipality"},
      {"<CALL:6>OH2ABC<STATE:2>HE", "no municipality"},
      {"<CALL:6>OH2ABC", "no municipality"},
      // QTH by a name of the register, the Finnish letters folded too.
      {"<CALL:6>OH1ABC<QTH:5>tURKU", "Turku"},
      {"<CALL:6>OH2ABC<QTH:11>H\xC3\x84MEENLINNA", "H\x84meenlinna"},
      {"<CALL:6>OH1ABC<QTH:6>Vanhin", "Turku"},
      {"<CALL:6>OH3ABC<QTH:7>Tampere", "no municipality"},
      {"<CALL:6>OH1ABC<QTH:8>Kadonnut", "no municipality"},
      // QTH_INTL where QTH is not there, or names no municipality; a QTH that does goes first.
      {"<CALL:6>OH2ABC<QTH_INTL:11>H\xC3\xA4meenlinna", "H\x84meenlinna"},
      {"<CALL:6>OH2ABC<QTH:10>Hmeenlinna<QTH_INTL:11>H\xC3\xA4meenlinna", "H\x84meenlinna"},
      {"<CALL:6>OH2ABC<QTH:5>Turku<QTH_INTL:8>Helsinki", "Turku"},
      // A value that holds a control byte is none: a NUL does not cut it to "1".
      {"<CALL:6>OH1ABC<STATE:3>1" + std::string(1, '\0') + "5<QTH:5>Turku", "Turku"},
      {"<CALL:6>OH1ABC<STATE:3>1\x1b"
       "5",
       "no municipality"},
      // Tabs around a value are blanks.
      {"<CALL:6>OH2ABC<STATE:4>\t206", "Helsinki"},
      {"<CALL:6>OH1ABC<QTH:6>Turku\t", "Turku"},
      // A former number counts as its current municipality, through a chain too.
      {"<CALL:6>OH1ABC<STATE:3>150", "Turku"},
      {"<CALL:6>OH1ABC<STATE:3>160", "Turku"},
      {"<CALL:6>OH1ABC<STATE:3>170", "unknown 170"},
      {"<CALL:6>OH9ABC<STATE:3>999", "unknown 999"},
  };
  for (const placing_case& c : cases) {
    // Without this the contacts of earlier cases would stay in the book, and placed() could no
    // longer tell where the one contact went.
    clear_log_book(book, NOW);
    read(c.record + "<EOR>");
    EXPECT_EQ(placed(), c.place) << c.record;
  }
}

// A certificate text, the fields added to an otherwise fixed contact, and whether that contact
// then counts as worked.
struct rule_case {
  const char* certificate;
  const char* record;
  bool counts;
};

TEST_F(LogCounting, AppliesEachCertificatesRules) {
  // The start date itself is within the period: 20191231 does not count and 20200101 does. A
  // contact without a date fails this rule, though it counts for a certificate that has no start
  // date.
  const char* const SINCE = "Todiste OHCA\r\nYhteydet alkaen 1.1.2020\r\n";
  const char* const CW = "Todiste OHCA\r\nL\x84hetelaji CW\r\n";
  // The row is a lower limit, not a single band: with 144 MHz both 2m and 70cm count and 6m does
  // not. The band is taken from BAND, or from FREQ where BAND is absent or names no band, as in
  // the case with "bogus" and 432.2. With neither the contact does not count.
  const char* const VHF = "Todiste OHCA\r\nTaajuusalue \xF2 144 MHz\r\n";
  const char* const UHF = "Todiste OHCA\r\nTaajuusalue \xF2 432 MHz\r\n";
  // A certificate without rows of rules still refuses contacts whose PROP_MODE is RPT, ECH or
  // INTERNET.
  const char* const ANY = "Todiste OHCA\r\n";
  // Takes aurora contacts alone: PROP_MODE must be AUR or AUE, in either case of letters, and a
  // contact without the field does not count.
  const char* const AURORA = "Todiste Revontuli\r\n";
  const rule_case cases[] = {
      {SINCE, "<QSO_DATE:8>20191231", false},
      {SINCE, "<QSO_DATE:8>20200101", true},
      {SINCE, "", false},
      {ANY, "", true},
      {CW, "<MODE:2>cw", true},
      {CW, "<MODE:3>SSB", false},
      {ANY, "<MODE:3>SSB", true},
      {VHF, "<BAND:2>2m", true},
      {VHF, "<BAND:4>70CM", true},
      {VHF, "<BAND:2>6m", false},
      {VHF, "<FREQ:7>144.300", true},
      {VHF, "<FREQ:6>50.100", false},
      {VHF, "<BAND:4>bogus<FREQ:5>432.2", true},
      {VHF, "", false},
      {UHF, "<BAND:2>2m", false},
      {UHF, "<BAND:4>70cm", true},
      {UHF, "<BAND:4>23cm", true},
      {ANY, "<PROP_MODE:3>RPT", false},
      {ANY, "<PROP_MODE:3>ECH", false},
      {ANY, "<PROP_MODE:8>INTERNET", false},
      {ANY, "<PROP_MODE:3>AUR", true},
      {AURORA, "<PROP_MODE:3>AUR", true},
      {AURORA, "<PROP_MODE:3>aue", true},
      {AURORA, "<PROP_MODE:2>ES", false},
      {AURORA, "", false},
  };
  for (const rule_case& c : cases) {
    clear_log_book(book, NOW);
    // The contact is made from the municipality it is made with, 206. It still counts for the
    // aurora certificate because one such municipality is allowed there. It has no confirmation,
    // so the check below looks at worked and not at confirmed.
    read(std::string("<CALL:6>OH2ABC<STATE:3>206<MY_STATE:3>206") + c.record + "<EOR>");
    EXPECT_EQ(count(c.certificate).worked[DISTRICT_TOTAL], c.counts ? 1 : 0)
        << c.certificate << c.record;
  }
}

// The strings in logs are read one after another as separate logs. unplaced_listed is the number
// of contacts without municipality that should still be shown to the user when confirmations have
// been matched.
struct confirmation_case {
  const char* what;
  std::vector<std::string> logs;
  bool confirmed;
  int unplaced_listed;
};

TEST_F(LogCounting, ConfirmsByQslOrByAMatchingConfirmationWithoutMunicipality) {
  // Has no <EOR>, so that each case can add its own confirmation fields before closing the record.
  const std::string OWN = "<CALL:6>OH2ABC<QSO_DATE:8>20240101<BAND:3>20m<STATE:3>206";
  // A status field decides before a date of receipt does: R or N with a valid date confirms
  // nothing, while a date alone confirms if it exists and is not in the future. A record without
  // municipality confirms a contact of the same call, day and band. The report's 14.074 MHz
  // matches 20m, and its lower case call matches too. The unconfirmed copy gives 0 listed because,
  // read from a second log, it is the same contact and not a new one.
  const confirmation_case cases[] = {
      {"QSL_RCVD Y", {OWN + "<QSL_RCVD:1>Y<EOR>"}, true, 0},
      {"QSL_RCVD V", {OWN + "<QSL_RCVD:1>v<EOR>"}, true, 0},
      {"LOTW_QSL_RCVD Y", {OWN + "<LOTW_QSL_RCVD:1>Y<EOR>"}, true, 0},
      {"QSL_RCVD N", {OWN + "<QSL_RCVD:1>N<EOR>"}, false, 0},
      {"QSLRDATE alone", {OWN + "<QSLRDATE:8>20240301<EOR>"}, true, 0},
      {"LOTW_QSLRDATE alone", {OWN + "<LOTW_QSLRDATE:8>20240301<EOR>"}, true, 0},
      {"LOTWRDATE alone", {OWN + "<LOTWRDATE:8>20240301<EOR>"}, true, 0},
      {"a status that says no decides", {OWN + "<QSL_RCVD:1>R<QSLRDATE:8>20240301<EOR>"}, false, 0},
      {"LoTW's status decides", {OWN + "<LOTW_QSL_RCVD:1>N<LOTWRDATE:8>20240301<EOR>"}, false, 0},
      {"a date of receipt that is no date", {OWN + "<QSLRDATE:8>20241301<EOR>"}, false, 0},
      {"a date of receipt in the future", {OWN + "<QSLRDATE:8>20990101<EOR>"}, false, 0},
      {"a LoTW report read after the log",
       {OWN + "<EOR>",
        "<CALL:6>oh2abc<QSO_DATE:8>20240101<FREQ:6>14.074<DXCC:3>224<QSL_RCVD:1>Y<EOR>"},
       true,
       0},
      {"another band",
       {OWN + "<EOR>", "<CALL:6>OH2ABC<QSO_DATE:8>20240101<BAND:3>40m<QSL_RCVD:1>Y<EOR>"},
       false,
       1},
      {"another day",
       {OWN + "<EOR>", "<CALL:6>OH2ABC<QSO_DATE:8>20240102<BAND:3>20m<QSL_RCVD:1>Y<EOR>"},
       false,
       1},
      {"a confirmation without date confirms nothing",
       {OWN + "<EOR>", "<CALL:6>OH2ABC<BAND:3>20m<QSL_RCVD:1>Y<EOR>"},
       false,
       1},
      {"an unconfirmed copy is no confirmation",
       {OWN + "<EOR>", "<CALL:6>OH2ABC<QSO_DATE:8>20240101<BAND:3>20m<EOR>"},
       false,
       0},
      // Calls of eight bytes or more, which their first eight bytes do not tell apart.
      {"a long call's confirmation",
       {"<CALL:10>OH2ABCDE/P<QSO_DATE:8>20240101<BAND:3>20m<STATE:3>206<EOR>",
        "<CALL:10>OH2ABCDE/M<QSO_DATE:8>20240101<BAND:3>20m<EOR>"
        "<CALL:10>oh2abcde/p<QSO_DATE:8>20240101<BAND:3>20m<QSL_RCVD:1>Y<EOR>"},
       true,
       1},
      {"another long call's confirmation",
       {"<CALL:10>OH2ABCDE/P<QSO_DATE:8>20240101<BAND:3>20m<STATE:3>206<EOR>",
        "<CALL:10>OH2ABCDE/M<QSO_DATE:8>20240101<BAND:3>20m<QSL_RCVD:1>Y<EOR>"},
       false,
       1},
  };
  for (const confirmation_case& c : cases) {
    clear_log_book(book, NOW);
    for (const std::string& log : c.logs) {
      read(log);
    }
    certificate_progress progress = count("Todiste OHCA\r\n");
    EXPECT_EQ(progress.confirmed[DISTRICT_TOTAL], c.confirmed ? 1 : 0) << c.what;
    int listed = 0;
    for (int i = 0; i < static_cast<int>(book.unplaced.size()); i++) {
      // A contact that served as a confirmation carries CONTACT_MATCHED and is not to be listed,
      // so the flag is tested here and the size of the vector is not used.
      listed += (book.unplaced[i].flags & CONTACT_MATCHED) == 0 ? 1 : 0;
    }
    EXPECT_EQ(listed, c.unplaced_listed) << c.what;
  }
}

TEST_F(LogCounting, CountsTheOwnDistrictWithTheMostConfirmedMunicipalities) {
  // From OH2 (MY_STATE 206) two municipalities confirmed; from OH1 (MY_STATE 150, a former
  // number of Turku) three worked; one contact without MY_STATE.
  read(
      "<CALL:5>OH1AA<STATE:3>101<MY_STATE:3>206<QSL_RCVD:1>Y<EOR>"
      "<CALL:5>OH1AB<STATE:3>189<MY_STATE:3>206<QSL_RCVD:1>Y<EOR>"
      "<CALL:5>OH1AB<STATE:3>189<MY_STATE:3>206<QSL_RCVD:1>Y<EOR>"
      "<CALL:5>OH1AC<STATE:3>101<MY_STATE:3>150<EOR>"
      "<CALL:5>OH2AC<STATE:3>206<MY_STATE:3>150<EOR>"
      "<CALL:5>OH3AC<STATE:3>341<MY_STATE:3>150<EOR>"
      "<CALL:5>OH0AC<STATE:3>005<EOR>");
  // OH2 is chosen with two confirmed although OH1 has three worked, since confirmed goes before
  // worked. groups is indexed by the district the contacts were made from, worked and confirmed by
  // the district of the municipality reached. The second OH1AB record is a contact of its own,
  // which gives 3 contacts but 2 municipalities, and the total leaves out what was worked from
  // other districts.
  certificate_progress progress = count("Todiste OHCA\r\n");
  EXPECT_EQ(progress.own_group, 2);
  EXPECT_EQ(tables.groups[1].contacts, 3);
  EXPECT_EQ(tables.groups[OWN_DISTRICT_UNKNOWN].contacts, 1);
  EXPECT_EQ(progress.worked[1], 2);
  EXPECT_EQ(progress.confirmed[1], 2);
  EXPECT_EQ(progress.worked[DISTRICT_TOTAL], 2);

  // None reaches a class; equal in confirmed: the most worked; equal in both: the lowest
  // district, unknown last.
  const char* const FIVE = "Todiste OHCA\r\nYht. 5\r\n";
  // The certificate now asks for five in total, more than any of the next logs holds, so the
  // choice of the own district rests on the numbers alone.
  clear_log_book(book, NOW);
  read(
      "<CALL:5>OH1AA<STATE:3>101<MY_STATE:3>206<EOR>"
      "<CALL:5>OH1AA<STATE:3>101<EOR>"
      "<CALL:5>OH1AA<STATE:3>189<EOR>");
  // The unknown district has two municipalities worked against one from OH2, so it wins. Its last
  // place matters only when the numbers are equal.
  EXPECT_EQ(count(FIVE).own_group, OWN_DISTRICT_UNKNOWN);
  clear_log_book(book, NOW);
  read(
      "<CALL:5>OH1AA<STATE:3>101<MY_STATE:3>206<EOR>"
      "<CALL:5>OH1AA<STATE:3>101<EOR>"
      "<CALL:5>OH1AA<STATE:3>189<MY_STATE:3>101<EOR>");
  // Now OH2, the unknown district and OH1 have one worked municipality each and none confirmed, so
  // the lowest district number settles it.
  EXPECT_EQ(count(FIVE).own_group, 1);

  // From a district that is not known no class is reached, whatever the minimums.
  clear_log_book(book, NOW);
  read("<CALL:5>OH1AA<STATE:3>101<MY_STATE:3>998<QSL_RCVD:1>Y<EOR>");
  // One confirmed municipality in OH1 would meet the minimum of 1. As 998 is in no district,
  // reached still stays at -1, the value for no class.
  certificate_progress unknown = count("Todiste OHCA\r\nOH1 1\r\n");
  EXPECT_EQ(unknown.own_group, OWN_DISTRICT_UNKNOWN);
  EXPECT_EQ(unknown.confirmed[DISTRICT_TOTAL], 1);
  EXPECT_EQ(unknown.reached, -1);

  // Contacts made from abroad count for no certificate.
  clear_log_book(book, NOW);
  // MY_DXCC decides here against MY_STATE: the number 206 does not bring the contact back to
  // Finland.
  read("<CALL:5>OH1AA<STATE:3>101<MY_DXCC:3>230<MY_STATE:3>206<QSL_RCVD:1>Y<EOR>");
  EXPECT_EQ(count("Todiste OHCA\r\n").worked[DISTRICT_TOTAL], 0);

  // The own municipality of the station stands in for a missing MY_STATE.
  clear_log_book(book, NOW);
  // The station's municipality is Helsinki, in OH2, so the contact without MY_STATE is counted
  // from that district and no longer from the unknown one.
  read("<CALL:5>OH1AA<STATE:3>101<EOR>", current_slot_of_number(registry, 206));
  EXPECT_EQ(count("Todiste OHCA\r\n").own_group, 2);
}

TEST_F(LogCounting, ReachesTheHighestClassWhoseEveryMinimumIsMet) {
  read(
      "<CALL:5>OH1AA<STATE:3>101<MY_STATE:3>206<QSL_RCVD:1>Y<EOR>"
      "<CALL:5>OH1AB<STATE:3>189<MY_STATE:3>206<QSL_RCVD:1>Y<EOR>"
      "<CALL:5>OH2AB<STATE:3>206<MY_STATE:3>206<QSL_RCVD:1>Y<EOR>"
      "<CALL:5>OH2AC<STATE:3>210<MY_STATE:3>206<EOR>");
  // The columns are classes 0, 1 and 2, from III to I. Confirmed are two in OH1 and one in OH2,
  // three in all. That meets 2, 1 and 3 of class 1 but not the 2 and 4 of class 2, where OH2 and
  // the total each lack one. Number 210 is worked but not confirmed, so it raises worked[2] and
  // does not help towards a class.
  certificate_progress municipal =
      count("Todiste OHCA\r\nLuokka III II I\r\nOH1 1 2 2\r\nOH2 1 1 2\r\nYht. 2 3 4\r\n");
  EXPECT_EQ(municipal.reached, 1);
  EXPECT_EQ(municipal.worked[2], 2);
  EXPECT_EQ(municipal.confirmed[2], 1);
  EXPECT_EQ(municipal.missing[2][2], 1);
  EXPECT_EQ(municipal.missing[DISTRICT_TOTAL][2], 1);
  EXPECT_EQ(municipal.missing[1][2], 0);

  // An aurora certificate: all confirmed municipalities against the own district's minimum.
  clear_log_book(book, NOW);
  read(
      "<CALL:5>OH1AA<STATE:3>101<MY_STATE:3>206<PROP_MODE:3>AUR<QSL_RCVD:1>Y<EOR>"
      "<CALL:5>OH1AB<STATE:3>189<MY_STATE:3>206<PROP_MODE:3>AUR<QSL_RCVD:1>Y<EOR>");
  // Both contacts are with OH1 but made from OH2, so the OH2 row applies: two confirmed meet a
  // minimum of 2 and fall one short of 3. The OH1 row, which would be met each time, has no part
  // in it.
  EXPECT_EQ(count("Todiste Revontuli\r\nOH1 1\r\nOH2 2\r\n").reached, 0);
  EXPECT_EQ(count("Todiste Revontuli\r\nOH1 1\r\nOH2 3\r\n").reached, -1);
  EXPECT_EQ(count("Todiste Revontuli\r\nOH1 1\r\nOH2 3\r\n").missing[2][0], 1);
}

TEST_F(LogCounting, AFullTableLeavesContactsOutAndSaysHowMany) {
  // Records without a time are not taken for copies of each other within one log, so the repeated
  // ones fill the tables. Two more than fit have a municipality and three more than fit have none,
  // which makes the 5 left out. Those past the limit are still counted in identified.
  read(repeat(std::string("<CALL:5>OH1AA<STATE:3>101<EOR>"), MAX_LOG_CONTACTS + 2) +
       repeat(std::string("<CALL:5>OH1AB<EOR>"), MAX_UNPLACED_CONTACTS + 3));
  EXPECT_EQ(static_cast<int>(book.contacts.size()), MAX_LOG_CONTACTS);
  EXPECT_EQ(static_cast<int>(book.unplaced.size()), MAX_UNPLACED_CONTACTS);
  EXPECT_EQ(book.left_out, 5);
  EXPECT_EQ(book.identified, MAX_LOG_CONTACTS + 2) << "the start-up line counts them all";
}

TEST_F(LogCounting, KeepsTheEarliestConfirmedContactOfAMunicipality) {
  read(
      "<CALL:5>OH1AA<QSO_DATE:8>20240301<STATE:3>101<QSL_RCVD:1>Y<EOR>"
      "<CALL:5>OH1AB<QSO_DATE:8>20240201<STATE:3>101<QSL_RCVD:1>Y<EOR>"
      "<CALL:5>OH1AC<QSO_DATE:8>20240101<STATE:3>101<EOR>");
  certificate_progress progress = count("Todiste OHCA\r\n");
  // The slot stays valid through the whole test, as clearing the book does not touch the register.
  int slot = current_slot_of_number(registry, 101);
  // first_confirmed gives, for a slot, an index into book.contacts, negative when nothing is
  // confirmed. Stopping the test here keeps a negative index out of the next line.
  ASSERT_GE(progress.first_confirmed[slot], 0);
  // OH1AC has the earliest date but no confirmation, so it is passed over, and OH1AB of February
  // goes before OH1AA of March although it was read later.
  EXPECT_STREQ(text_of(book, book.contacts[progress.first_confirmed[slot]].call), "OH1AB");

  // On one day the earlier time.
  clear_log_book(book, NOW);
  // The later time is read first, so keeping whichever contact came first in the log would not
  // pass.
  read(
      "<CALL:5>OH1TZ<QSO_DATE:8>20200101<TIME_ON:4>1200<STATE:3>101<QSL_RCVD:1>Y<EOR>"
      "<CALL:5>OH1TW<QSO_DATE:8>20200101<TIME_ON:4>0900<STATE:3>101<QSL_RCVD:1>Y<EOR>");
  progress = count("Todiste OHCA\r\n");
  EXPECT_STREQ(text_of(book, book.contacts[progress.first_confirmed[slot]].call), "OH1TW");

  // A contact without a date never comes before a dated one.
  clear_log_book(book, NOW);
  // The undated contact is read first and must give way when the dated one follows.
  read(
      "<CALL:5>OH1KB<STATE:3>101<QSL_RCVD:1>Y<EOR>"
      "<CALL:5>OH1KA<QSO_DATE:8>20200101<STATE:3>101<QSL_RCVD:1>Y<EOR>");
  progress = count("Todiste OHCA\r\n");
  ASSERT_GE(progress.first_confirmed[slot], 0);
  EXPECT_STREQ(text_of(book, book.contacts[progress.first_confirmed[slot]].call), "OH1KA");
}

// What the logs hold, each contact counted once, as the report's first part tells it.
struct tally_case {
  const char* what;
  std::vector<std::string> logs;
  // Contacts after copies and confirmations have been taken out, those abroad included, so this
  // can be larger than in_finland. Broken records and records with a refused date are not in it.
  int records;
  int in_finland;
  // Contacts in Finland whose municipality is known; a contact that is in Finland but still
  // without one raises in_finland alone.
  int identified;
  int confirmed;  // municipalities, for a certificate without rules
  int broken;
  // A QSO_DATE that is refused drops its record altogether, unlike a missing one, with which the
  // contact still counts.
  int invalid_dates;
  // Records that confirmed a contact of another log. They are not in records, which is why a log
  // of three contacts and its report do not add up to more than three.
  int confirmations_from_logs;
};

TEST_F(LogCounting, CountsEachContactOnceAndNothingThatIsNoContact) {
  const std::string A = "<CALL:5>OH1AA<QSO_DATE:8>20240101<TIME_ON:4>1200<BAND:3>20m<MODE:3>SSB";
  // The time has seconds here, whereas the report below gives hours and minutes.
  const std::string B = "<CALL:5>OH1AB<QSO_DATE:8>20240101<TIME_ON:6>120500<BAND:3>20m<MODE:2>CW";
  const std::string DX = "<CALL:5>DL1AA<QSO_DATE:8>20240101<TIME_ON:4>1300<BAND:3>20m<MODE:2>CW";
  const std::string LOTW_A = A + "<LOTW_QSL_RCVD:1>Y<EOR>";
  // One minute off from B and with the band in capitals. It must still confirm B, because a
  // confirmation is matched without regard to the time.
  const std::string LOTW_B =
      "<CALL:5>OH1AB<QSO_DATE:8>20240101<TIME_ON:4>1206<BAND:3>20M<MODE:2>CW"
      "<LOTW_QSL_RCVD:1>Y<EOR>";
  // A second CALL or QSO_DATE before an <EOR> shows that the record before it was never closed:
  // that one is counted as broken and a new one begins. Of two copies the confirmation is kept,
  // whichever of them has it. In the case of equal hashes the third record is a true copy of the
  // second, so three records must give exactly two contacts; comparing hashes alone would give
  // one.
  const tally_case cases[] = {
      {"a record that lost its <EOR> is broken, the next one read from its CALL",
       {"<CALL:5>OH1CA<STATE:3>101<QSL_RCVD:1>Y<CALL:5>OH1CB<STATE:3>189<EOR>"},
       1,
       1,
       1,
       0,
       1,
       0,
       0},
      {"so is one that a second QSO_DATE follows",
       {"<QSO_DATE:8>20240101<CALL:5>OH1CA<STATE:3>101<QSL_RCVD:1>Y"
        "<QSO_DATE:8>20240102<CALL:5>OH1CB<STATE:3>189<EOR>"},
       1,
       1,
       1,
       0,
       1,
       0,
       0},
      {"a call with a control byte is broken",
       {"<CALL:5>OH1\x1b"
        "A<STATE:3>101<EOR><CALL:5>OH1AB<STATE:3>101<EOR>"},
       1,
       1,
       1,
       0,
       1,
       0,
       0},
      {"a date after tomorrow, one that is no date, one before 1930",
       {"<CALL:5>OH1AA<QSO_DATE:8>20991231<STATE:3>101<QSL_RCVD:1>Y<EOR>"
        "<CALL:5>OH1AB<QSO_DATE:8>20250103<STATE:3>101<QSL_RCVD:1>Y<EOR>"
        "<CALL:5>OH1AC<QSO_DATE:8>20230229<STATE:3>101<QSL_RCVD:1>Y<EOR>"
        "<CALL:5>OH1AD<QSO_DATE:8>19291231<STATE:3>101<QSL_RCVD:1>Y<EOR>"
        "<CALL:5>OH1AE<QSO_DATE:10>2024-01-01<STATE:3>101<QSL_RCVD:1>Y<EOR>"},
       0,
       0,
       0,
       0,
       0,
       5,
       0},
      {"tomorrow and a leap day are dates",
       {"<CALL:5>OH1AA<QSO_DATE:8>20250102<STATE:3>101<QSL_RCVD:1>Y<EOR>"
        "<CALL:5>OH1AB<QSO_DATE:8>20240229<STATE:3>189<QSL_RCVD:1>Y<EOR>"},
       2,
       2,
       2,
       2,
       0,
       0,
       0},
      {"a LoTW report beside the log confirms, and holds no contact of its own in Finland",
       {A + "<STATE:3>101<EOR>" + B + "<STATE:3>189<EOR>", LOTW_A + LOTW_B + DX + "<EOR>"},
       3,
       2,
       2,
       2,
       0,
       0,
       2},
      {"a LoTW report read alone is a log", {LOTW_A + LOTW_B}, 2, 2, 0, 0, 0, 0, 0},
      {"a LoTW report confirms a contact whose municipality is still to be given",
       {A + "<EOR>", LOTW_A},
       1,
       1,
       0,
       0,
       0,
       0,
       1},
      {"a record without a call is no contact",
       {"<QSO_DATE:8>20200101<DXCC:3>224<STATE:3>101<QSL_RCVD:1>Y<EOR><CALL:0><STATE:3>189<EOR>"},
       0,
       0,
       0,
       0,
       2,
       0,
       0},
      {"the same contact twice in one log, confirmed in one of them",
       {A + "<STATE:3>101<EOR>" + A + "<STATE:3>101<QSL_RCVD:1>Y<EOR>"},
       1,
       1,
       1,
       1,
       0,
       0,
       0},
      {"the same log twice under two names",
       {A + "<STATE:3>101<EOR>" + B + "<EOR>" + DX + "<EOR>",
        A + "<STATE:3>101<EOR>" + B + "<EOR>" + DX + "<EOR>"},
       3,
       2,
       1,
       0,
       0,
       0,
       0},
      {"a copy without municipality of a contact with one",
       {A + "<STATE:3>101<EOR>", A + "<EOR>"},
       1,
       1,
       1,
       0,
       0,
       0,
       0},
      {"another time or another mode is another contact",
       {A + "<STATE:3>101<EOR>" +
        "<CALL:5>OH1AA<QSO_DATE:8>20240101<TIME_ON:4>1201<BAND:3>20m"
        "<MODE:3>SSB<STATE:3>101<EOR>" +
        "<CALL:5>OH1AA<QSO_DATE:8>20240101<TIME_ON:4>1200<BAND:3>20m<MODE:2>FM<STATE:3>101<EOR>"},
       3,
       3,
       3,
       0,
       0,
       0,
       0},
      {"two calls whose contacts' keys have the same hash are two contacts",
       {"<CALL:15>OH2AAAAAAAAAAAA<QSO_DATE:8>20240101<TIME_ON:4>1200<BAND:3>20m<STATE:3>101<EOR>"
        "<CALL:15>OH2NICEBN2XVN2X<QSO_DATE:8>20240101<TIME_ON:4>1200<BAND:3>20m<STATE:3>101<EOR>"
        "<CALL:15>OH2NICEBN2XVN2X<QSO_DATE:8>20240101<TIME_ON:4>1200<BAND:3>20m<STATE:3>101<EOR>"},
       2,
       2,
       2,
       0,
       0,
       0,
       0},
      {"without a time no record is known to be another's copy",
       {"<CALL:5>OH1AA<QSO_DATE:8>20240101<STATE:3>101<EOR>"
        "<CALL:5>OH1AA<QSO_DATE:8>20240101<STATE:3>101<EOR>"},
       2,
       2,
       2,
       0,
       0,
       0,
       0},
  };
  for (const tally_case& c : cases) {
    clear_log_book(book, NOW);
    for (const std::string& log : c.logs) {
      read(log);
    }
    certificate_progress progress = count("Todiste OHCA\r\n");
    EXPECT_EQ(book.records, c.records) << c.what;
    EXPECT_EQ(book.in_finland, c.in_finland) << c.what;
    EXPECT_EQ(book.identified, c.identified) << c.what;
    EXPECT_EQ(progress.confirmed[DISTRICT_TOTAL], c.confirmed) << c.what;
    EXPECT_EQ(book.broken_records, c.broken) << c.what;
    EXPECT_EQ(book.invalid_dates, c.invalid_dates) << c.what;
    EXPECT_EQ(book.confirmations_from_logs, c.confirmations_from_logs) << c.what;
  }
}

// Two exports of one logger that writes no time hold the older contacts twice: across logs a
// record without a time is a copy of one of the same call, date, band and mode; within one
// log it may be another contact. A time on one and none on the other tells nothing: two.
TEST_F(LogCounting, ContactsWithoutATimeHeldByTwoLogsCountOnce) {
  // PLACED has a municipality, UNPLACED is in Finland without one, and ABROAD is a foreign
  // contact. None has a time, and none has an <EOR>, so the cases can add fields to them.
  const std::string PLACED = "<CALL:5>OH1AA<QSO_DATE:8>20240101<BAND:3>20m<MODE:3>SSB<STATE:3>101";
  const std::string UNPLACED = "<CALL:5>OH1AB<QSO_DATE:8>20240101<BAND:3>20m<MODE:2>CW";
  const std::string ABROAD = "<CALL:5>DL1AA<QSO_DATE:8>20240101<BAND:3>20m<MODE:2>CW";
  const std::string TIMED = "<TIME_ON:4>1200";
  // Each timeless record of a later log is paired with one not yet paired from the logs before it,
  // and what is left over is new. In the third case two PLACED meet three, which gives two copies
  // and three contacts, and two ABROAD meet one, which gives one copy and two contacts: five
  // records and three copies. Being a copy does not lose what the record says: a confirmation or a
  // municipality in the later one is carried to the contact already held. In the last case the
  // added MODE takes the place of SSB.
  struct timeless_case {
    const char* what;
    std::vector<std::string> logs;
    int records;
    int identified;
    int timeless_copies;
    int confirmed;
  } cases[] = {
      {"the same records in two logs",
       {PLACED + "<EOR>" + UNPLACED + "<EOR>" + ABROAD + "<EOR>",
        PLACED + "<QSL_RCVD:1>Y<EOR>" + UNPLACED + "<EOR>" + ABROAD + "<EOR>"},
       3,
       1,
       3,
       1},
      {"twice in one log",
       {PLACED + "<EOR>" + PLACED + "<EOR>" + ABROAD + "<EOR>" + ABROAD + "<EOR>"},
       4,
       2,
       0,
       0},
      {"twice in one log, twice and once more in the next",
       {PLACED + "<EOR>" + PLACED + "<EOR>",
        PLACED + "<EOR>" + PLACED + "<EOR>" + PLACED + "<QSL_RCVD:1>Y<EOR>",
        ABROAD + "<EOR>" + ABROAD + "<EOR>", ABROAD + "<EOR>"},
       5,
       3,
       3,
       1},
      {"with a municipality in the later log, without in the earlier",
       {"<CALL:5>OH1AA<QSO_DATE:8>20240101<BAND:3>20m<MODE:3>SSB<QSL_RCVD:1>Y<EOR>",
        PLACED + "<EOR>"},
       1,
       1,
       1,
       1},
      {"a time in one log and none in the other",
       {PLACED + TIMED + "<EOR>", PLACED + "<EOR>"},
       2,
       2,
       0,
       0},
      {"another mode in the other log", {PLACED + "<EOR>", PLACED + "<MODE:2>FM<EOR>"}, 2, 2, 0, 0},
  };
  for (const timeless_case& c : cases) {
    clear_log_book(book, NOW);
    for (const std::string& log : c.logs) {
      read(log);
    }
    certificate_progress progress = count("Todiste OHCA\r\n");
    EXPECT_EQ(book.records, c.records) << c.what;
    EXPECT_EQ(book.identified, c.identified) << c.what;
    EXPECT_EQ(book.timeless_duplicates, c.timeless_copies) << c.what;
    // The general count of copies includes the timeless ones. No case here has a copy with a time,
    // so the two numbers must be equal.
    EXPECT_EQ(book.duplicates, c.timeless_copies) << c.what;
    EXPECT_EQ(progress.confirmed[DISTRICT_TOTAL], c.confirmed) << c.what;
  }
}

TEST_F(LogCounting, NamesWhatItCannotCount) {
  // Ten records, counted from 1 with the broken ones included: OH1AB, cut off by the next CALL, is
  // number 2, and OH2A, cut off by the end of the log, is number 10. The others have one thing
  // wrong each, save for two sound ones, so that each list in the book can be checked separately.
  read(
      "<CALL:5>OH1AA<STATE:3>101<EOR>"
      "<CALL:5>OH1AB<STATE:3>101<CALL:5>OH1AC<STATE:3>101<EOR>"
      "<CALL:5>OH9AA<QSO_DATE:8>20240105<STATE:3>999<EOR>"
      "<CALL:5>OH2AA<STATE:3>206<MY_STATE:3>HEL<EOR>"
      "<CALL:5>OH2AB<STATE:3>206<MY_STATE:3>998<EOR>"
      "<CALL:5>OH2AC<STATE:3>206<MY_STATE:3>998<EOR>"
      "<CALL:5>OH2AD<QTH:6>Kotka?<EOR>"
      "<CALL:5>OH2AE<QSO_DATE:8>21000101<EOR>"
      "<CALL:4>OH2A");
  ASSERT_EQ(book.broken.size(), 2U);
  EXPECT_STREQ(book.broken[0].call, "OH1AB");
  EXPECT_EQ(book.broken[0].record_number, 2);
  EXPECT_STREQ(book.files[book.broken[0].file].name, "LOKI.ADI");
  EXPECT_EQ(book.broken[1].record_number, 10);
  ASSERT_EQ(book.unknown.size(), 1U);
  EXPECT_STREQ(book.unknown[0].call, "OH9AA");
  EXPECT_EQ(book.unknown[0].date, 20240105);
  // HEL is no number and 998 is in the register under no municipality. That makes three contacts
  // but two different values, the repeated one being held once with a count of 2.
  EXPECT_EQ(book.unknown_own, 3);
  ASSERT_EQ(book.unknown_own_value_count, 2);
  EXPECT_STREQ(book.unknown_own_values[1].value, "998");
  EXPECT_EQ(book.unknown_own_values[1].count, 2);
  // OH2AE has no municipality either, but its date is refused first, so it is listed with the
  // invalid dates and not here.
  ASSERT_EQ(book.unplaced.size(), 1U);
  EXPECT_STREQ(text_of(book, book.unplaced[0].qth), "Kotka?");
  ASSERT_EQ(book.invalid.size(), 1U);
  EXPECT_STREQ(book.invalid[0].value, "21000101");

  // Helsinki is 091 in Statistics Finland's numbering; 999 is nobody's.
  EXPECT_TRUE(is_statistics_finland_code(registry, 91));
  EXPECT_FALSE(is_statistics_finland_code(registry, 999));

  clear_log_book(book, NOW);
  // A byte order mark and blank lines stand before the XML, so the format must be recognised past
  // them. read_log is called directly because read() keeps neither its result nor a choice of file
  // name.
  FILE* in = stream_of("\xEF\xBB\xBF \r\n<?xml version=\"1.0\"?><ADX><RECORDS></RECORDS></ADX>");
  EXPECT_EQ(read_log(book, registry, in, "LOKI.ADX"), LOG_IS_ADX);
  fclose(in);
  // A file that is turned away leaves no entry in the book's list of files.
  EXPECT_EQ(book.file_count, 0);
}

TEST_F(LogCounting, JudgesEveryOwnDistrictAndShowsTheOneThatGoesFurthest) {
  // Two confirmed from OH3, short of its minimum; one from OH0, whose minimum it meets.
  read(
      "<CALL:5>OH1AA<STATE:3>101<MY_STATE:3>341<PROP_MODE:3>AUR<QSL_RCVD:1>Y<EOR>"
      "<CALL:5>OH1AB<STATE:3>189<MY_STATE:3>341<PROP_MODE:3>AUR<QSL_RCVD:1>Y<EOR>"
      "<CALL:5>OH2AA<STATE:3>206<MY_STATE:3>005<PROP_MODE:3>AUR<QSL_RCVD:1>Y<EOR>");
  // A district that reaches a class goes before one with more confirmed municipalities: OH0 meets
  // its minimum of 1 with one, OH3 has two of the three it needs. Both are judged, and the tables
  // keep the figures of the one not shown.
  certificate_progress progress = count("Todiste Revontuli\r\nOH0 1\r\nOH3 3\r\n");
  EXPECT_EQ(progress.own_group, 0);
  EXPECT_EQ(progress.reached, 0);
  EXPECT_EQ(tables.groups[3].contacts, 2);
  EXPECT_EQ(tables.groups[3].reached, -1);

  // Nothing counts: the own district is the station's.
  clear_log_book(book, NOW);
  // The only contact is SSB and the certificate wants CW, so no own district has anything to
  // compare. The station's municipality passed here then decides.
  read("<CALL:5>OH1AA<STATE:3>101<MODE:3>SSB<EOR>", current_slot_of_number(registry, 206));
  EXPECT_EQ(count("Todiste OHCA\r\nL\x84hetelaji CW\r\n").own_group, 2);
}

TEST_F(LogCounting, CountsOneAuroraMunicipalityWorkedOnlyFromItself) {
  const char* const AURORA = "Todiste Revontuli\r\nOH2 2\r\n";
  int helsinki = current_slot_of_number(registry, 206);
  int hameenlinna = current_slot_of_number(registry, 210);
  // Each from itself: one of them counts.
  read(
      "<CALL:5>OH2AA<QSO_DATE:8>20240102<STATE:3>206<MY_STATE:3>206<PROP_MODE:3>AUR"
      "<QSL_RCVD:1>Y<EOR>"
      "<CALL:5>OH2AB<QSO_DATE:8>20240101<STATE:3>210<MY_STATE:3>210<PROP_MODE:3>AUR"
      "<QSL_RCVD:1>Y<EOR>");
  // Two municipalities are confirmed, each from itself, and one of them is allowed, so one counts
  // against the minimum of two. Between equals the earlier contact is taken: Hämeenlinna of 1
  // January before Helsinki of 2 January.
  certificate_progress progress = count(AURORA);
  EXPECT_EQ(progress.confirmed[DISTRICT_TOTAL], 1);
  EXPECT_EQ(progress.worked[DISTRICT_TOTAL], 1);
  EXPECT_EQ(progress.reached, -1);
  EXPECT_EQ(progress.own_municipality_slot, hameenlinna) << "the earlier one";

  // Helsinki worked from elsewhere too: both count, Hämeenlinna as the one from itself.
  read(
      "<CALL:5>OH2AC<QSO_DATE:8>20240103<STATE:3>206<MY_STATE:3>210<PROP_MODE:3>AUR"
      "<QSL_RCVD:1>Y<EOR>");
  // The book was not cleared, so the new contact joins the two before it and the whole book is
  // counted again.
  progress = count(AURORA);
  EXPECT_EQ(progress.confirmed[DISTRICT_TOTAL], 2);
  EXPECT_EQ(progress.reached, 0);
  EXPECT_EQ(progress.own_municipality_slot, hameenlinna);
  // OH2AA has an earlier date, but it was made from Helsinki itself and does not count now, so the
  // first confirmed contact is the one made from Hämeenlinna.
  EXPECT_STREQ(text_of(book, book.contacts[progress.first_confirmed[helsinki]].call), "OH2AC");

  // The one allowed is the one that gives the most: Helsinki is worked from elsewhere
  // anyway, so Hämeenlinna, worked only from itself, is the one counted.
  clear_log_book(book, NOW);
  read(
      "<CALL:5>OH2AA<QSO_DATE:8>20240101<STATE:3>206<MY_STATE:3>206<PROP_MODE:3>AUR"
      "<QSL_RCVD:1>Y<EOR>"
      "<CALL:5>OH2AB<QSO_DATE:8>20240102<STATE:3>206<MY_STATE:3>210<PROP_MODE:3>AUR<EOR>"
      "<CALL:5>OH2AE<QSO_DATE:8>20240105<STATE:3>210<MY_STATE:3>210<PROP_MODE:3>AUR"
      "<QSL_RCVD:1>Y<EOR>");
  // Helsinki counts as worked through OH2AB, which is not confirmed, and its confirmed contact
  // from itself does not help. Hämeenlinna takes the one allowed place and is confirmed: two
  // worked, one confirmed. Giving the place to Helsinki would leave one worked.
  progress = count(AURORA);
  EXPECT_EQ(progress.worked[DISTRICT_TOTAL], 2);
  EXPECT_EQ(progress.confirmed[DISTRICT_TOTAL], 1);
  EXPECT_EQ(progress.own_municipality_slot, hameenlinna);

  // Without MY_STATE the station's own municipality is the contact's; a municipality
  // certificate has no such rule.
  clear_log_book(book, NOW);
  read(
      "<CALL:5>OH2AA<STATE:3>206<PROP_MODE:3>AUR<QSL_RCVD:1>Y<EOR>"
      "<CALL:5>OH2AB<STATE:3>210<PROP_MODE:3>AUR<QSL_RCVD:1>Y<EOR>",
      helsinki);
  // With the station in Helsinki, the first contact is one from its own municipality and the
  // second is not, so both count and the minimum of two is met.
  EXPECT_EQ(count(AURORA).own_municipality_slot, helsinki);
  EXPECT_EQ(count(AURORA).confirmed[DISTRICT_TOTAL], 2);
  EXPECT_EQ(count("Todiste OHCA\r\n").confirmed[DISTRICT_TOTAL], 2);
  clear_log_book(book, NOW);
  read(
      "<CALL:5>OH2AA<STATE:3>206<MY_STATE:3>206<QSL_RCVD:1>Y<EOR>"
      "<CALL:5>OH2AB<STATE:3>210<MY_STATE:3>210<QSL_RCVD:1>Y<EOR>");
  // The same kind of contacts that gave one in the aurora count above give two here, as each is
  // made from the municipality it is with.
  EXPECT_EQ(count("Todiste OHCA\r\n").confirmed[DISTRICT_TOTAL], 2);
}

}  // namespace

namespace {

// The contacts without municipality in order of call, date, band, time and mode, those alike
// as read: W lists them and M finds them so. Calls alike in their first eight bytes, and ones
// that are a start of another, tell the order of whole calls.
TEST_F(LogCounting, OrdersTheContactsWithoutMunicipalityByCallDateBandTimeAndMode) {
  // The records are written out of order on purpose. The two of OH2ABCDE/P differ in nothing but
  // the confirmation, which is no part of the order, so they show whether records alike stay as
  // they were read.
  read(
      "<CALL:10>OH2ABCDE/P<QSO_DATE:8>20240101<BAND:3>20m<QSL_RCVD:1>N<EOR>"
      "<CALL:10>OH2ABCDE/M<QSO_DATE:8>20240101<BAND:3>20m<EOR>"
      "<CALL:8>OH2ABCDE<QSO_DATE:8>20240101<BAND:3>20m<EOR>"
      "<CALL:5>OH1AA<QSO_DATE:8>20240102<BAND:3>40m<TIME_ON:4>1000<EOR>"
      "<CALL:5>OH1AA<QSO_DATE:8>20240102<BAND:3>20m<TIME_ON:4>1100<EOR>"
      "<CALL:5>OH1AA<QSO_DATE:8>20240102<BAND:3>20m<EOR>"
      "<CALL:5>OH1AA<QSO_DATE:8>20240101<BAND:3>80m<TIME_ON:4>0900<EOR>"
      "<CALL:5>OH1AA<QSO_DATE:8>20240101<BAND:3>80m<TIME_ON:4>0900<MODE:2>CW<EOR>"
      "<CALL:4>OH1A<QSO_DATE:8>20240103<BAND:3>80m<EOR>"
      "<CALL:10>OH2ABCDE/P<QSO_DATE:8>20240101<BAND:3>20m<QSL_RCVD:1>Y<EOR>");
  // The order is made here; before this call the contacts are not to be taken as sorted.
  finish_log_book(book);
  std::string order;
  for (const unplaced_contact& contact : book.unplaced) {
    char line[64];
    snprintf(line, sizeof line, "%s %d %d %d %s%s|", text_of(book, contact.call), contact.date,
             contact.band, contact.time, mode_of(book, contact.mode),
             (contact.flags & CONTACT_CONFIRMED) != 0 ? " Y" : "");
    order += line;
  }
  std::string bands;
  for (const char* band : {"80m", "40m", "20m"}) {
    bands += std::to_string(band_by_name(band)) + " ";
  }
  // Bands are ordered by their number in the table and not by the text of their name. Checked
  // separately, so that a change in the table shows here and not as a puzzling difference in the
  // order.
  EXPECT_EQ(bands, "4 6 8 ");
  // Times are minutes since midnight, 0900 being 540, and -1 stands for none and so comes first.
  // The band goes before the time: 40m at 600 stands before 20m without a time. An empty mode
  // comes before CW, and OH1A before OH1AA although its date is later.
  EXPECT_EQ(order,
            "OH1A 20240103 4 -1 |OH1AA 20240101 4 540 |OH1AA 20240101 4 540 CW|"
            "OH1AA 20240102 6 600 |OH1AA 20240102 8 -1 |OH1AA 20240102 8 660 |"
            "OH2ABCDE 20240101 8 -1 |OH2ABCDE/M 20240101 8 -1 |"
            "OH2ABCDE/P 20240101 8 -1 |OH2ABCDE/P 20240101 8 -1  Y|");
}

// A band's name and a mode in any case are one band and one mode, however many names a log
// gives in turn; a mode of eight bytes and one of nine are two.
TEST_F(LogCounting, ReadsBandsAndModesInAnyCase) {
  // Neighbouring records change the band, the mode or the case of letters in turn, so a result
  // remembered from the record before would show up as a wrong value. "2m " has a blank at its end
  // and is still 2m, while "70cn" is no band and gives -1.
  const char* const records[][2] = {
      {"20m", "cw"},   {"20M", "CW"},   {"2m", "Cw"},         {"2M", "ft8"},
      {"70cm", "FT8"}, {"70CM", "ssb"}, {"70Cm", "MODE1234"}, {"6m", "mode12345"},
      {"6M", "FM"},    {"40m", "fm"},   {"40M", "RTTY"},      {"20m", "cW"},
      {"2m ", "CW"},   {"70cn", "CW"},  {"1.25CM", "CW"},     {"SUBMM", "CW"},
  };
  std::string log;
  // Gives the sixteen records the calls OH1AA to OH1AP. The finished book is ordered by call, so
  // the contacts come out in the order of this table.
  char call = 'A';
  for (const auto& record : records) {
    // The lengths are worked out from the texts, since a tag whose length does not fit its value
    // would cut it short or run into the next tag.
    log += std::string("<CALL:5>OH1A") + call++ +
           "<QSO_DATE:8>20240101<BAND:" + std::to_string(strlen(record[0])) + ">" + record[0] +
           "<MODE:" + std::to_string(strlen(record[1])) + ">" + record[1] + "<EOR>";
  }
  read(log);
  finish_log_book(book);
  std::string read_as;
  for (const unplaced_contact& contact : book.unplaced) {
    read_as += std::to_string(contact.band) + " " + mode_of(book, contact.mode) + "|";
  }
  EXPECT_EQ(read_as,
            "8 CW|8 CW|17 CW|17 FT8|19 FT8|19 SSB|19 MODE1234|14 MODE12345|14 FM|6 FM|6 RTTY|"
            "8 CW|17 CW|-1 CW|26 CW|32 CW|");
}

// Every band of the table by its own name, in either case, and no text that is none: the
// names are looked up by their words, each band in a slot of its own.
TEST(Bands, EachBandByItsNameInEitherCaseAndNothingElse) {
  // The loop finds the end of the table by the "?" that band_name gives for a number past it, so
  // it takes in bands added later without a change here.
  for (int band = 0; strcmp(band_name(band), "?") != 0; band++) {
    std::string lower = band_name(band);
    std::string upper = lower;
    for (char& c : upper) {
      c = ascii_upper(c);
    }
    EXPECT_EQ(band_by_name(lower.c_str()), band) << lower;
    EXPECT_EQ(band_by_name(upper.c_str()), band) << upper;
    EXPECT_EQ(band_by_name((lower + "x").c_str()), BAND_UNKNOWN) << lower;
  }
  // Texts close to a real name: parts of one, one with a blank inside, and ones followed by a
  // control byte or more letters. A lookup that compared only the beginning would take some of
  // them for bands.
  for (const char* none : {"", "m", "2", "2 m", "20m\x01", "70cm2222", "1.25cmxx", "20m20m20m"}) {
    EXPECT_EQ(band_by_name(none), BAND_UNKNOWN) << none;
  }
}

// Every name of the sample register and of the other language's names, as a QTH, places the
// contact where the register's own lookup of the name does.
TEST(LogCountingByName, EachNameAsAQthCountsAsTheRegisterNamesIt) {
  municipality_register registry =
      register_of(file_contents(std::string(KUNNAT_EXAMPLES_DIR) + "/OHCS.TXT"));
  // Names as the register holds them, with Finnish letters in the code page of its files.
  // "Nowhere" is added below as one that must place nothing.
  std::vector<std::string> names = names_of_register(registry);
  names.emplace_back("helsinki");  // ASCII letters in either case
  names.emplace_back("Nowhere");
  // The log in Latin-1, which the reader takes for a text that is no UTF-8.
  auto latin1 = [](const std::string& cp437) {
    std::string text;
    for (char c : cp437) {
      // Without the cast a byte such as 0x84 may be negative, as plain char is signed on many
      // platforms, and it would match none of the cases. Bytes not listed are copied as they are.
      switch (static_cast<unsigned char>(c)) {
        case 0x84:
          text += '\xE4';
          break;
        case 0x94:
          text += '\xF6';
          break;
        case 0x86:
          text += '\xE5';
          break;
        case 0x8E:
          text += '\xC4';
          break;
        case 0x99:
          text += '\xD6';
          break;
        case 0x8F:
          text += '\xC5';
          break;
        default:
          text += c;
      }
    }
    return text;
  };
  // Gathers the differences of all names, so that one run shows the whole list instead of stopping
  // at the first.
  std::string mismatches;
  int placed = 0;
  for (const std::string& name : names) {
    std::string qth = latin1(name);
    std::string log =
        "<CALL:6>OH2ABC<QSO_DATE:8>20240101<BAND:3>20M<QTH:" + std::to_string(qth.size()) + ">" +
        qth + "<EOR>";
    // A new book for each name, so that the sizes checked below concern this one contact. It still
    // needs clear_log_book, which also gives it the present moment.
    log_book book;
    clear_log_book(book, NOW);
    FILE* in = stream_of(log);
    read_log(book, registry, in, "LOKI.ADI");
    fclose(in);
    // The name goes in as the register writes it, while the log has it in Latin-1: the two ways
    // must lead to the same slot, and to -1 where the name is unknown.
    int expected = current_slot_of_name(registry, name.c_str());
    int got = book.contacts.size() == 1 ? book.contacts[0].slot : -1;
    placed += got >= 0 ? 1 : 0;
    // The second condition requires the contact to be in exactly one of the two vectors. Otherwise
    // a record lost in reading would look the same as one whose name is rightly unknown, with -1
    // on both sides.
    if (got != expected || book.contacts.size() + book.unplaced.size() != 1) {
      mismatches += name + ": " + std::to_string(got) + " for " + std::to_string(expected) + "\n";
    }
  }
  EXPECT_EQ(mismatches, "");
  // The comparison above would also hold if both lookups found nothing at all; this makes sure
  // that names really were placed.
  EXPECT_GT(placed, registry.current_count);  // the names of both languages place contacts
}

}  // namespace
