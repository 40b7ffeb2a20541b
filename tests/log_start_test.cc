// The real program started with logs, and with the options it knows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "program_run.h"
#include "support.h"

namespace {

// Checks the three ways the options end a run: help and version with exit status 0, an unknown
// option with 2. "Luin" starts the line told for a log that was read, so its absence from the
// output shows that no log was loaded.
TEST(LogStart, OptionsTellAndEndWithoutReadingAnything) {
  sample_directory dir;
  {
    program_run run(dir.path(), program_run::input::terminal, "C.UTF-8", {}, {"--help"});
    EXPECT_EQ(run.wait_exit(), 0);
    EXPECT_NE(run.output.find("K\xC3\xA4ytt\xC3\xB6: kunnat [LOKI.ADI ...]\r\n"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Luin"), std::string::npos);
  }
  {
    program_run run(dir.path(), program_run::input::pipe, "C.UTF-8", {}, {"--version"});
    EXPECT_EQ(run.wait_exit(), 0);
    EXPECT_NE(run.output.find("kunnat 1."), std::string::npos) << run.output;
  }
  // "--helpp" shows that an option must match whole and not just begin like a known one, and a
  // lone "-" is refused like any unknown option. LOKI.ADI stands before the option, so the command
  // line has to be checked to its end before the first log is read.
  for (const char* option : {"-x", "--helpp", "-"}) {
    program_run run(dir.path(), program_run::input::pipe, "C.UTF-8", {}, {"LOKI.ADI", option});
    EXPECT_EQ(run.wait_exit(), 2) << option;
    EXPECT_NE(run.output.find(std::string("tuntematon valitsin ") + option), std::string::npos);
    EXPECT_NE(run.output.find("K\xC3\xA4ytt\xC3\xB6: kunnat"), std::string::npos);
    EXPECT_EQ(run.output.find("Luin"), std::string::npos);
  }
}

// One run is given the unreadable logs first and a good one last. A failure must therefore stop
// for a key and then let the load go on, and the good log alone decides what the menu and the W
// report say.
TEST(LogStart, ReadsTheLogsItCanAndShowsWorkkimistiedot) {
  sample_directory dir;
  put_file(dir.path() + "/loki.adi",
           "<CALL:6>OH2ABC<QSO_DATE:8>20240101<BAND:3>20m<STATE:3>206<QSL_RCVD:1>Y<EOR>\r\n"
           "<CALL:6>OH5ABC<QSO_DATE:8>20240101<BAND:3>20m<EOR>\r\n");
  // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
  // does here. A program that simply opened it would hang, and the wait for its message would
  // fail.
  mkfifo((dir.path() + "/fifo.adi").c_str(), 0600);
  mkdir((dir.path() + "/hakemisto").c_str(), 0700);
  put_file(dir.path() + "/kielletty.adi", "<CALL:6>OH2ABC<STATE:3>206<EOR>\r\n");
  chmod((dir.path() + "/kielletty.adi").c_str(), 0);
  // Each log that cannot be read says why.
  struct unread {
    const char* name;
    // Starts with the colon, because it is put straight after "lukeminen ei onnistu" when the
    // expected message is built.
    const char* why;
  };
  std::vector<unread> unreadable = {{"puuttuu.adi", ": tiedostoa ei ole"},
                                    {"fifo.adi", ": se ei ole tavallinen tiedosto"},
                                    {"hakemisto", ": se on hakemisto"}};
  if (geteuid() != 0) {  // root reads a file whatever its permissions
    unreadable.push_back({"kielletty.adi", ": ei lukuoikeutta"});
  }
  std::vector<std::string> arguments;
  for (const unread& log : unreadable) {
    arguments.push_back(log.name);
  }
  arguments.push_back("loki.adi");
  program_run run(dir.path(), program_run::input::terminal, "C.UTF-8", {}, arguments);
  // The messages come in the order of the arguments and each holds the program until a key is
  // pressed. The Space is sent only once the message and its key prompt are on the screen, and
  // without it the next message would not come.
  for (const unread& log : unreadable) {
    ASSERT_TRUE(run.wait_for(std::string("Lokitiedoston '") + log.name + "' lukeminen ei onnistu" +
                             log.why + "!\r\n" + KEY_WAIT_UTF8))
        << log.name << "\n"
        << run.output;
    run.send(" ");
  }
  ASSERT_TRUE(run.wait_for(MENU_PROMPT)) << run.output;
  // Two contacts but one known municipality: the OH5ABC record has no STATE field.
  EXPECT_NE(run.output.find("Luin 2 yhteytt\xC3\xA4 tiedostosta loki.adi, kunta tiedossa 1 "
                            "yhteydess\xC3\xA4\r\n"),
            std::string::npos);
  EXPECT_NE(run.output.find("  A  Awardianomus\r\n"), std::string::npos);
  EXPECT_NE(run.output.find("  O  Oman aseman tiedot\r\n"), std::string::npos);
  EXPECT_NE(run.output.find("  W  Workkimistiedot\r\n  X  Lopeta\r\n"), std::string::npos);
  // The keys in order: w opens the report in the viewer, t asks for a file name, w.txt and Enter
  // write it there, and x goes back to the menu.
  run.send("wtw.txt\rx");
  // The number counts the prompts since the program started, not since the last wait. The first
  // came before W was opened, so the second means that the viewer is closed and w.txt can be read.
  ASSERT_TRUE(run.wait_for(MENU_PROMPT, 2));
  std::string report = dir.file("w.txt");
  // The report in the file has plain "\n" line ends, while the same program's terminal lines end
  // in "\r\n".
  EXPECT_EQ(report.rfind("WORKKIMISTIEDOT\n\n", 0), 0u) << report;
  EXPECT_NE(report.find("\n\nLoki loki.adi\n"), std::string::npos) << report;
  // OH5ABC counts as a contact with Finland though its record names neither country nor
  // municipality, hence 2 to Finland and 1 known.
  EXPECT_NE(report.find("Yhteyksi\xC3\xA4 2, joista Suomeen 2; kunta tiedossa 1\n"),
            std::string::npos);
  run.send("x");
  EXPECT_EQ(run.wait_exit(), 0);
  EXPECT_FALSE(std::ifstream(dir.path() + "/puuttuu.adi").good()) << "a missing log is not created";
}

// Runs the program once for each case and looks for its start-up lines as one unbroken piece of
// text, so an extra line between them fails the test as surely as a wrong word.
TEST(LogStart, TheStartUpLinesSayOneAsOne) {
  struct start_case {
    const char* what;
    std::string log;
    // What OMAT.TXT is to hold; when empty, the test writes no such file.
    std::string own;
    std::string lines;
  };
  const std::string one = "<CALL:6>OH2ABC<STATE:3>206<STATION_CALLSIGN:6>EI3KF1<EOR>\r\n";
  // In the second case two records give EI3KF1 as STATION_CALLSIGN and the third gives OH2XYZ as
  // OPERATOR; the logs' call is still EI3KF1, so OMAT.TXT's OH2XYZ is reported as another. The
  // third record has no STATE, which makes 3 contacts and 2 known. In the last case ei3kf1 must
  // match whatever its case: the escape byte that ends the expected text has to follow the count
  // line at once, leaving no room for a line about differing calls.
  const start_case cases[] = {
      {"one contact", one, "",
       "Luin 1 yhteyden tiedostosta loki.adi, kunta tiedossa 1 yhteydess\xC3\xA4\r\n"},
      {"two contacts, OMAT.TXT's call another than the logs'",
       one + one + "<CALL:6>OH2ABD<OPERATOR:6>OH2XYZ<EOR>", "Tunnus: OH2XYZ\r\n",
       "Luin 3 yhteytt\xC3\xA4 tiedostosta loki.adi, kunta tiedossa 2 yhteydess\xC3\xA4\r\n"
       "OMAT.TXT:n tunnus OH2XYZ ei ole lokien tunnus EI3KF1\r\n"},
      {"OMAT.TXT's call the logs'", one, "Tunnus: ei3kf1\r\n",
       "Luin 1 yhteyden tiedostosta loki.adi, kunta tiedossa 1 yhteydess\xC3\xA4\r\n\x1b"},
  };
  for (const start_case& c : cases) {
    sample_directory dir;
    put_file(dir.path() + "/loki.adi", c.log);
    if (!c.own.empty()) {
      put_file(dir.path() + "/OMAT.TXT", c.own);
    }
    program_run run(dir.path(), program_run::input::terminal, "C.UTF-8", {}, {"loki.adi"});
    ASSERT_TRUE(run.wait_for(MENU_PROMPT)) << c.what;
    EXPECT_NE(run.output.find(c.lines), std::string::npos) << c.what << "\n" << run.output;
    run.send("x");
    EXPECT_EQ(run.wait_exit(), 0);
  }
}

// Gives one file under two spellings, an ADX file, a path too long to show and a name that looks
// like an option, then checks the totals under the menu, where a log read twice or left out would
// change the sums.
TEST(LogStart, EachFileIsReadOnceAndAnAdxFileNotAtAll) {
  sample_directory dir;
  put_file(dir.path() + "/loki.adi",
           "<CALL:6>OH2ABC<QSO_DATE:8>20240101<BAND:3>20m<STATE:3>206<EOR>\r\n"
           "<CALL:6>OH5ABC<QSO_DATE:8>20240101<BAND:3>20m<EOR>\r\n");
  put_file(dir.path() + "/loki.adx", "<?xml version=\"1.0\"?>\r\n<ADX></ADX>\r\n");
  // This name begins like an option and is taken as a log only because "--" comes before it among
  // the arguments.
  put_file(dir.path() + "/-x.adi", "<CALL:6>OH2ABD<STATE:3>206<EOR>\r\n");
  // A long name is shown by its end, which names the file.
  const std::string folder(70, 'l');
  mkdir((dir.path() + "/" + folder).c_str(), 0700);
  put_file(dir.path() + "/" + folder + "/OH2XYZ.ADI", "<CALL:6>OH2ABE<STATE:3>206<EOR>\r\n");
  program_run run(dir.path(), program_run::input::terminal, "C.UTF-8", {},
                  {"loki.adi", "./loki.adi", "loki.adx", folder + "/OH2XYZ.ADI", "--", "-x.adi"});
  // Only the ADX message waits for a key. The one about the repeated ./loki.adi is just a line on
  // the screen, so a single Space is enough to reach the menu.
  ASSERT_TRUE(run.wait_for(
      "Lokitiedosto loki.adx on ADX-muotoa; vie loki ADI-muodossa (.adi)!\r\n" + KEY_WAIT_UTF8))
      << run.output;
  run.send(" ");
  ASSERT_TRUE(run.wait_for(MENU_PROMPT)) << run.output;
  EXPECT_NE(run.output.find("Lokitiedosto ./loki.adi on jo luettu\r\n"), std::string::npos);
  // The path is 70 + 11 = 81 characters. What is shown is three dots and its last 60, that is 49
  // letters of the folder and the 11 of "/OH2XYZ.ADI". The folder is one letter repeated, so its
  // first 49 letters serve as its last 49.
  EXPECT_NE(run.output.find("tiedostosta ..." + folder.substr(0, 49) + "/OH2XYZ.ADI, kunta"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("tiedostosta -x.adi, kunta"), std::string::npos);
  // loki.adi gives 2 contacts with 1 known, and the other two logs 1 known contact each: 4 and 3
  // in all, with OH5ABC the one that lacks a municipality. Had ./loki.adi been read as well, the
  // sums would be 6 and 4.
  EXPECT_NE(run.output.find("  X  Lopeta\r\n\r\n  Lokit: 4 yhteytt\xC3\xA4, kunta tiedossa 3\r\n"
                            "  1 yhteys Suomeen ilman kuntaa: M merkitsee\r\n"
                            "  Lokitiedosto loki.adx on ADX-muotoa: vie se ADI-muodossa\r\n"
                            "\r\n    Valinta: "),
            std::string::npos)
      << run.output;
  run.send("x");
  EXPECT_EQ(run.wait_exit(), 0);
}

// The limit counts the logs that were read, not the names given.
TEST(LogStart, SixteenLogsAreReadAndTheRestLeftOutWithAMessage) {
  sample_directory dir;
  std::vector<std::string> logs;
  for (int i = 0; i < 20; i++) {
    std::string name = "l" + std::to_string(i) + ".adi";
    // l3.adi is left missing so that the two ways of counting differ. The sixteen logs read are l0
    // to l16 without l3, and l17 to l19 are left out. If a missing file used up a place, l16.adi
    // would not be read.
    if (i != 3) {
      put_file(dir.path() + "/" + name, "<CALL:6>OH2ABC<STATE:3>206<EOR>");
    }
    logs.push_back(name);
  }
  program_run run(dir.path(), program_run::input::terminal, "C.UTF-8", {}, logs);
  ASSERT_TRUE(run.wait_for("Lokitiedoston 'l3.adi' lukeminen ei onnistu: tiedostoa ei ole!"));
  run.send(" ");
  ASSERT_TRUE(run.wait_for("Luin vain 16 lokitiedostoa, loput j\xC3\xA4iv\xC3\xA4t pois!"));
  EXPECT_NE(run.output.find("tiedostosta l16.adi,"), std::string::npos);
  EXPECT_EQ(run.output.find("tiedostosta l17.adi,"), std::string::npos);
  run.send(" ");
  ASSERT_TRUE(run.wait_for(MENU_PROMPT));
  run.send("x");
  EXPECT_EQ(run.wait_exit(), 0);
}

// When no log could be read, W stays in the menu marked as not programmed. Choosing it gives a
// message that waits for a key and then returns to the menu, instead of an empty report.
TEST(LogStart, WithoutAReadableLogTheMenuIsAsEver) {
  sample_directory dir;
  program_run run(dir.path(), program_run::input::terminal, "C.UTF-8", {}, {"puuttuu.adi"});
  ASSERT_TRUE(run.wait_for(KEY_WAIT_UTF8));
  run.send(" ");
  ASSERT_TRUE(run.wait_for(MENU_PROMPT));
  EXPECT_NE(run.output.find("  W  Workkimistiedot (ohjelmoimatta)\r\n"), std::string::npos);
  run.send("w");
  ASSERT_TRUE(run.wait_for("Valitan, ohjelmoija on laiskotellut!"));
  run.send(" ");
  ASSERT_TRUE(run.wait_for(MENU_PROMPT, 2));
  run.send("x");
  EXPECT_EQ(run.wait_exit(), 0);
}

TEST(LogStart, NoByteOfANameOrALogReachesTheTerminalAsAControl) {
  sample_directory dir;
  // ESC ]2; up to BEL is the sequence by which a program sets a terminal's window title. It is put
  // in a log's name, in an award's name and in the user's own name, so that it comes to the
  // program by three ways.
  const std::string title = "\x1b]2;kaapattu\x07";
  put_file(dir.path() + "/loki.adi", "<CALL:6>OH2ABC<STATE:3>206<EOR>");
  put_file(dir.path() + "/OHCAS.TXT", "Todiste " + title + "\r\n");
  put_file(dir.path() + "/OMAT.TXT", "Tunnus: OH2ABC\r\nNimi: " + title + "\r\n");
  program_run run(dir.path(), program_run::input::terminal, "C.UTF-8", {},
                  {title + ".adi", "loki.adi"});
  // The ESC and the BEL are each shown as a question mark, and the printable characters between
  // them stay as they are.
  ASSERT_TRUE(
      run.wait_for("Lokitiedoston '?]2;kaapattu?.adi' lukeminen ei onnistu: tiedostoa ei ole!"));
  run.send(" ");
  ASSERT_TRUE(run.wait_for(MENU_PROMPT));
  // Opens the award application, which goes as far as asking for the award. ESC then leaves the
  // question for the menu.
  run.send("a");
  ASSERT_TRUE(run.wait_for("Mille todisteelle? "));
  run.send("\x1b");
  ASSERT_TRUE(run.wait_for(MENU_PROMPT, 2));
  run.send("x");
  EXPECT_EQ(run.wait_exit(), 0);
  // Looks for ESC with the bracket and not for ESC alone, because the program writes escape
  // sequences of its own to the terminal. The BEL is looked for by itself in the whole output.
  EXPECT_EQ(run.output.find("\x1b]"), std::string::npos);
  EXPECT_EQ(run.output.find('\x07'), std::string::npos);
}

TEST(LogStart, ASignalEndsTheLoadOfAnEndlessLogAtOnce) {
  sample_directory dir;
  std::string log = dir.path() + "/iso.adi";
  put_file(log, "<CALL:6>OH2ABC<EOR>");
  // The LL matters: 20 << 30 does not fit in a 32-bit int. The file is one short record followed
  // by zero bytes, with no further <EOR> to stop at.
  ASSERT_EQ(truncate(log.c_str(), 20LL << 30), 0);  // sparse: 20 GB of zero bytes
  program_run run(dir.path(), program_run::input::terminal, "C.UTF-8", {}, {"iso.adi"});
  // The screen is written when the program next waits for a key: nothing shows during the load.
  usleep(300 * 1000);
  // A wait of 0 only asks whether the program has ended, and -1 means that it has not. Without
  // this check a program that had already ended would be taken for one that the signal stopped.
  ASSERT_EQ(run.wait_exit(0), -1) << "still reading";
  kill(run.pid(), SIGTERM);
  // The exit status is 128 plus the signal's number, 143 for SIGTERM, and it must come within the
  // short limit given here, not after the rest of the file has been read.
  EXPECT_EQ(run.wait_exit(1000), 128 + SIGTERM);
}

}  // namespace

namespace {

// Runs O with K and the given answers, with the sample data and a one-contact log.
std::string own_station_run(const sample_directory& dir, const std::string& answers) {
  put_file(dir.path() + "/loki.adi", "<CALL:6>OH2ABC<STATE:3>206<EOR>");
  program_run run(dir.path(), program_run::input::terminal, "C.UTF-8", {}, {"loki.adi"});
  // EXPECT and not ASSERT in this function: the ASSERT macros return without a value, so they
  // cannot be used in a function that returns a string. A failed wait is recorded and the run goes
  // on to its end.
  EXPECT_TRUE(run.wait_for(MENU_PROMPT));
  run.send("ok");
  // The answers go one key at a time with 20 ms between them. The Space that acknowledges the
  // closing message is kept apart and sent when its prompt has appeared.
  for (char key : answers) {
    run.send(std::string(1, key));
    usleep(20 * 1000);
  }
  EXPECT_TRUE(run.wait_for(KEY_WAIT_UTF8)) << run.output;
  run.send(" ");
  EXPECT_TRUE(run.wait_for(MENU_PROMPT, 2));
  run.send("x");
  EXPECT_EQ(run.wait_exit(), 0);
  return run.output;
}

TEST(LogStart, OmatTxtIsReplacedWholeWhateverTheCaseOfItsName) {
  sample_directory dir;
  put_file(dir.path() + "/omat.txt", "Tunnus: OH2XYZ\r\nKunta: 206\r\n");
  // The first Enter keeps the call OH2XYZ, Matti is a new name and 341 replaces 206. The questions
  // passed with a bare Enter that had no earlier value leave no line in the file.
  std::string output = own_station_run(dir, "\rMatti\r\r\r341\r\r");
  EXPECT_NE(output.find("Tiedot tallennettu tiedostoon OMAT.TXT"), std::string::npos) << output;
  EXPECT_EQ(file_contents(dir.path() + "/omat.txt"),
            "Tunnus: OH2XYZ\r\nNimi: Matti\r\nKunta: 341\r\n");
  // The answers must go into the file found as omat.txt even though the messages call it OMAT.TXT.
  // On a file system that tells case apart, a save under the other name would leave two files.
  EXPECT_FALSE(std::ifstream(dir.path() + "/OMAT.TXT").good()) << "no second file";
}

TEST(LogStart, OmatTxtIsNeverWrittenThroughALink) {
  sample_directory dir;
  put_file(dir.path() + "/toinen.txt", "Kunta: 206\r\n");
  ASSERT_EQ(symlink("toinen.txt", (dir.path() + "/OMAT.TXT").c_str()), 0);
  std::string output = own_station_run(dir, "\rMatti\r\r\r\r");
  // The save must be refused with a message. Two things are then checked: the file that the link
  // points to keeps its bytes, and the link itself is still there.
  EXPECT_NE(output.find("OMAT.TXT ei ole tavallinen tiedosto"), std::string::npos) << output;
  EXPECT_EQ(file_contents(dir.path() + "/toinen.txt"), "Kunta: 206\r\n");
  struct stat status;
  // lstat looks at the link itself. stat would follow it to toinen.txt and report a regular file,
  // whether or not the link had been replaced.
  ASSERT_EQ(lstat((dir.path() + "/OMAT.TXT").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
}

}  // namespace

namespace {

// OMAT.TXT's Lokit: started without logs, the program reads those; logs on the command line go
// instead of them.
TEST(LogStart, TheLogsThatOmatTxtNamesAreReadWhenTheCommandLineNamesNone) {
  struct named_case {
    const char* what;
    // The line added to OMAT.TXT after the call. The names in it are parted by semicolons, and the
    // spaces around them do not belong to the names.
    const char* logs_line;
    std::vector<std::string> arguments;
    std::vector<std::string> read;
    std::vector<std::string> not_read;
    const char* told;  // a message waited for, or null
    // The line that the W report must hold. It shows whether the right logs were added up: in the
    // last case a count of 2 would mean that OMAT.TXT's log was read beside the command line's.
    const char* counts;
  };
  const named_case cases[] = {
      {"two logs named",
       "Lokit: a.adi; ali/b.adi\r\n",
       {},
       {"a.adi", "ali/b.adi"},
       {},
       nullptr,
       "Yhteyksi\xC3\xA4 2, joista Suomeen 2; kunta tiedossa 2\n"},
      {"one of them missing",
       "Lokit: puuttuu.adi ; a.adi\r\n",
       {},
       {"a.adi"},
       {},
       "Lokitiedoston 'puuttuu.adi' lukeminen ei onnistu: tiedostoa ei ole!",
       "Yhteyksi\xC3\xA4 1, joista Suomeen 1; kunta tiedossa 1\n"},
      {"the command line's go first",
       "Lokit: a.adi\r\n",
       {"ali/b.adi"},
       {"ali/b.adi"},
       {"a.adi"},
       nullptr,
       "Yhteyksi\xC3\xA4 1, joista Suomeen 1; kunta tiedossa 1\n"},
  };
  for (const named_case& c : cases) {
    SCOPED_TRACE(c.what);
    sample_directory dir;
    mkdir((dir.path() + "/ali").c_str(), 0700);
    put_file(dir.path() + "/a.adi",
             "<CALL:6>OH2ABC<QSO_DATE:8>20240101<BAND:3>20m<STATE:3>206<EOR>");
    // Another call and another day than in a.adi, so the two logs together make 2 contacts and
    // each alone makes 1.
    put_file(dir.path() + "/ali/b.adi",
             "<CALL:6>OH5ABC<QSO_DATE:8>20240102<BAND:3>20m<STATE:3>206<EOR>");
    put_file(dir.path() + "/OMAT.TXT", std::string("Tunnus: OH2XYZ\r\n") + c.logs_line);
    program_run run(dir.path(), program_run::input::terminal, "C.UTF-8", {}, c.arguments);
    // A missing log named in OMAT.TXT is told just as one named on the command line is, and its
    // message also holds the menu back until a key is pressed.
    if (c.told != nullptr) {
      ASSERT_TRUE(run.wait_for(c.told)) << run.output;
      run.send(" ");
    }
    ASSERT_TRUE(run.wait_for(MENU_PROMPT)) << run.output;
    for (const std::string& log : c.read) {
      EXPECT_NE(run.output.find("tiedostosta " + log + ", kunta"), std::string::npos) << log;
    }
    // The text begins with the word before the name, so a.adi is not taken as found inside some
    // longer path that ends the same way.
    for (const std::string& log : c.not_read) {
      EXPECT_EQ(run.output.find("tiedostosta " + log + ","), std::string::npos) << log;
    }
    run.send("wtw.txt\rx");
    ASSERT_TRUE(run.wait_for(MENU_PROMPT, 2)) << run.output;
    EXPECT_NE(dir.file("w.txt").find(c.counts), std::string::npos) << dir.file("w.txt");
    run.send("x");
    EXPECT_EQ(run.wait_exit(), 0);
  }
}

}  // namespace
