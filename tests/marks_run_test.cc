// Menu entry M in the real program: the municipalities given, counted at once and again at the
// next start from MERKITYT.ADI, and the file kept safe from links, FIFOs and signals.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "program_run.h"
#include "support.h"

namespace {

const std::string PROMPT = "Valinta: ";
const std::string QUESTION = "Kunnan numero tai nimi: ";
// UTF-8, as the runs use the C.UTF-8 locale. The report files hold code page 437 instead, where
// the same letter is \x84.
const std::string WAIT_UTF8 = "N\xC3\xA4pp\xC3\xA4\xC3\xA4 jotain ...";

// The temporary stream closes at the end of the statement, so the bytes are in the file before a
// program starts. Binary mode keeps each \r\n as given.
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Two calls without municipality: one confirmed, whose QTH names Espoo, and a station on the
// move, two contacts on one day and band.
const std::string LOG =
    "<ADIF_VER:5>3.1.6<EOH>\r\n"
    "<CALL:6>OH2ABC<QSO_DATE:8>20240105<TIME_ON:4>1230<BAND:3>20m<MODE:2>CW<QSL_RCVD:1>Y"
    "<QTH:14>Espoo, Finland<EOR>\r\n"
    "<CALL:6>OH2ABC<QSO_DATE:8>20240207<TIME_ON:4>1000<BAND:3>40m<MODE:3>SSB<EOR>\r\n"
    "<CALL:7>OH3XY/P<QSO_DATE:8>20240601<TIME_ON:4>0800<BAND:2>2m<MODE:2>FM<EOR>\r\n"
    "<CALL:7>OH3XY/P<QSO_DATE:8>20240601<TIME_ON:4>0900<BAND:2>2m<MODE:2>FM<EOR>\r\n";

// Writes W into the file name from the viewer and returns it (UTF-8).
std::string progress_report(program_run& run, const sample_directory& dir, const char* name,
                            int prompts) {
  run.send(std::string("wt") + name + "\rx");
  EXPECT_TRUE(run.wait_for(PROMPT, prompts)) << run.output;
  return dir.file(name);
}

TEST(MarksRun, GivenInTheProgramTheyCountAtOnceAndAgainAtTheNextStart) {
  sample_directory dir;
  write_file(dir.path() + "/loki.adi", LOG);
  {
    program_run run(dir.path(), program_run::input::terminal, "C.UTF-8", {}, {"loki.adi"});
    ASSERT_TRUE(run.wait_for(PROMPT));
    EXPECT_NE(run.output.find("  K  Kuntaluettelo (nykyiset kunnat)\r\n"
                              "  M  Merkitse yhteyksien kunnat\r\n  O  Oman aseman tiedot\r\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("MERKITYT.ADI"), std::string::npos) << "no file, no word of it";
    run.send("m");
    ASSERT_TRUE(run.wait_for("Ehdotus: 204 Espoo (QTH Espoo, Finland)\r\n"));
    ASSERT_TRUE(run.wait_for(QUESTION));
    run.send("\r");  // the proposal
    ASSERT_TRUE(run.wait_for("tunnus 2/2"));
    ASSERT_TRUE(run.wait_for(QUESTION, 2));
    run.send("y\r");
    ASSERT_TRUE(run.wait_for(QUESTION, 3));
    run.send("206\r");
    ASSERT_TRUE(run.wait_for(QUESTION, 4));
    run.send("Tampere\r");
    ASSERT_TRUE(run.wait_for("Kaikki tunnukset k\xC3\xA4yty l\xC3\xA4pi.")) << run.output;
    run.send(" ");
    ASSERT_TRUE(run.wait_for(PROMPT, 2));
    std::string report = progress_report(run, dir, "W.TXT", 3);
    EXPECT_NE(report.find("Yhteyksi\xC3\xA4 4, joista Suomeen 4; kunta tiedossa 4\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("ilman kuntaa"), std::string::npos) << report;
    run.send("x");
    EXPECT_EQ(run.wait_exit(), 0);
  }
  std::string kept = dir.file("MERKITYT.ADI");
  EXPECT_NE(kept.find("<EOH>\r\n"
                      "<CALL:6>OH2ABC <QSO_DATE:8>20240105 <TIME_ON:4>1230 <BAND:3>20m <MODE:2>CW "
                      "<DXCC:3>224 <STATE:3>204 <EOR>\r\n"
                      "<CALL:6>OH2ABC <QSO_DATE:8>20240207 <TIME_ON:4>1000 <BAND:3>40m "
                      "<MODE:3>SSB <DXCC:3>224 <STATE:3>204 <EOR>\r\n"
                      "<CALL:7>OH3XY/P <QSO_DATE:8>20240601 <TIME_ON:4>0800 <BAND:2>2m "
                      "<MODE:2>FM <DXCC:3>224 <STATE:3>206 <EOR>\r\n"
                      "<CALL:7>OH3XY/P <QSO_DATE:8>20240601 <TIME_ON:4>0900 <BAND:2>2m "
                      "<MODE:2>FM <DXCC:3>224 <STATE:3>341 <EOR>\r\n"),
            std::string::npos)
      << kept;
  {
    program_run run(dir.path(), program_run::input::terminal, "C.UTF-8", {}, {"loki.adi"});
    ASSERT_TRUE(run.wait_for(PROMPT));
    EXPECT_NE(run.output.find("kunta tiedossa 0 yhteydess\xC3\xA4\r\n"
                              "Luin 4 merkint\xC3\xA4\xC3\xA4 tiedostosta MERKITYT.ADI\r\n"),
              std::string::npos)
        << run.output;
    std::string report = progress_report(run, dir, "W2.TXT", 2);
    EXPECT_NE(report.find("Yhteyksi\xC3\xA4 4, joista Suomeen 4; kunta tiedossa 4\n"),
              std::string::npos)
        << report;
    run.send("m");
    ASSERT_TRUE(run.wait_for("Yhteyksi\xC3\xA4 ilman kuntaa ei ole."));
    run.send(" ");
    ASSERT_TRUE(run.wait_for(PROMPT, 3));
    run.send("x");
    EXPECT_EQ(run.wait_exit(), 0);
  }
  EXPECT_EQ(dir.file("MERKITYT.ADI"), kept) << "nothing answered, nothing written";
}

TEST(MarksRun, ALinkOrAFifoOfThatNameIsNeverWrittenThrough) {
  const std::string other = "<CALL:6>OH9ZZZ<QSO_DATE:8>20200101<BAND:3>20m<STATE:3>206<EOR>\r\n";
  for (bool link : {true, false}) {
    sample_directory dir;
    write_file(dir.path() + "/loki.adi", LOG);
    write_file(dir.path() + "/toinen.adi", other);
    std::string name = dir.path() + "/merkityt.adi";  // found whatever its case
    if (link) {
      ASSERT_EQ(symlink("toinen.adi", name.c_str()), 0);
    } else {
      ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
    }
    program_run run(dir.path(), program_run::input::terminal, "C.UTF-8", {}, {"loki.adi"});
    if (link) {
      ASSERT_TRUE(run.wait_for("Luin 1 merkinn\xC3\xA4n tiedostosta MERKITYT.ADI"));
    } else {
      ASSERT_TRUE(run.wait_for("Tiedoston MERKITYT.ADI lukeminen ei onnistu!\r\n" + WAIT_UTF8));
      run.send(" ");
    }
    ASSERT_TRUE(run.wait_for(PROMPT));
    run.send("m");
    ASSERT_TRUE(run.wait_for(QUESTION));
    run.send("206\r");
    ASSERT_TRUE(run.wait_for(link ? "MERKITYT.ADI ei ole tavallinen tiedosto: en kirjoita sen "
                                    "p\xC3\xA4\xC3\xA4lle!"
                                  : "MERKITYT.ADI ei ole ehj\xC3\xA4"))
        << run.output;
    run.send(" ");
    ASSERT_TRUE(run.wait_for(QUESTION, 2));
    run.send("\x1b");
    ASSERT_TRUE(run.wait_for(PROMPT, 2));
    run.send("x");
    EXPECT_EQ(run.wait_exit(), 0);
    EXPECT_EQ(dir.file("toinen.adi"), other);
    struct stat status;
    ASSERT_EQ(lstat(name.c_str(), &status), 0);
    EXPECT_TRUE(link ? S_ISLNK(status.st_mode) : S_ISFIFO(status.st_mode));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/MERKITYT.ADI")) << "no second file";
  }
}

// How many records (ended by <EOR>) the text holds.
int records_in(const std::string& text) {
  int count = 0;
  for (size_t at = text.find("<EOR>"); at != std::string::npos; at = text.find("<EOR>", at + 1)) {
    count++;
  }
  return count;
}

// An answer goes to the end of MERKITYT.ADI; the file is replaced whole where it cannot (here:
// it ends in a record cut short). A signal in the middle of either leaves the file as it was,
// or for the append the old file and the whole records before a cut one, which the next start
// reads as the marks they are.
TEST(MarksRun, ASignalDuringTheSaveLeavesTheOldFileWholeOrItsWholeRecords) {
  // A call of many contacts: its marks take many slowed writes.
  std::string log;
  for (int day = 1; day <= 28; day++) {
    for (int hour = 10; hour < 13; hour++) {
      char record[128];
      snprintf(record, sizeof record,
               "<CALL:6>OH2ABC<QSO_DATE:8>202402%02d<TIME_ON:4>%d00<BAND:3>20m<EOR>\r\n", day,
               hour);
      log += record;
    }
  }
  const std::string whole = "<CALL:6>OH9ZZZ<QSO_DATE:8>20200101<BAND:3>20m<STATE:3>206<EOR>\r\n";
  for (bool append : {false, true}) {
    sample_directory dir;
    write_file(dir.path() + "/loki.adi", log);
    const std::string old = append ? whole : whole + "<CALL:6>OH9ZZZ<QSO_DA";
    write_file(dir.path() + "/MERKITYT.ADI", old);
    {
      program_run run(dir.path(), program_run::input::terminal, "C.UTF-8",
                      {std::string("LD_PRELOAD=") + KUNNAT_SLOW_WRITES,
                       "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"},
                      {"loki.adi"});
      ASSERT_TRUE(run.wait_for(PROMPT));
      run.send("m");
      ASSERT_TRUE(run.wait_for(QUESTION));
      run.send("206\r");
      // A part of the new file is written beside the old one, or at its end.
      bool writing = false;
      for (int i = 0; i < 500 && !writing; i++) {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
          writing = writing || (append ? entry.path().filename() == "MERKITYT.ADI" &&
                                             std::filesystem::file_size(entry.path()) > old.size()
                                       : entry.path().filename().string()[0] == '.' &&
                                             std::filesystem::file_size(entry.path()) > 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      ASSERT_TRUE(writing) << append;
      kill(run.pid(), SIGTERM);
      EXPECT_EQ(run.wait_exit(), 128 + SIGTERM);
    }
    std::string after = dir.file("MERKITYT.ADI");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      EXPECT_NE(entry.path().filename().string()[0], '.') << "no temporary file left";
    }
    if (!append) {
      EXPECT_EQ(after, old);
      continue;
    }
    ASSERT_EQ(after.compare(0, old.size(), old), 0) << after;
    int records = records_in(after);
    ASSERT_LT(records, 1 + 84) << "cut in the middle";
    ASSERT_NE(after.substr(after.size() - 7), "<EOR>\r\n") << "cut in a record";
    // The next start reads the whole records, and the cut one is no broken record.
    program_run run(dir.path(), program_run::input::terminal, "C.UTF-8", {}, {"loki.adi"});
    ASSERT_TRUE(run.wait_for(PROMPT));
    EXPECT_NE(run.output.find("Luin " + std::to_string(records) +
                              " merkint\xC3\xA4\xC3\xA4 tiedostosta MERKITYT.ADI\r\n"),
              std::string::npos)
        << run.output;
    std::string report = progress_report(run, dir, "W.TXT", 2);
    EXPECT_EQ(report.find("MERKITYT.ADI"), std::string::npos) << report;
    EXPECT_NE(report.find("kunta tiedossa " + std::to_string(records - 1) + "\n"),
              std::string::npos)
        << report;
    // The next answer writes the file whole, without the cut record.
    run.send("m");
    ASSERT_TRUE(run.wait_for(QUESTION));
    run.send("206\r");
    ASSERT_TRUE(run.wait_for("Kaikki tunnukset k\xC3\xA4yty l\xC3\xA4pi.")) << run.output;
    run.send(" ");
    ASSERT_TRUE(run.wait_for(PROMPT, 3));
    run.send("x");
    EXPECT_EQ(run.wait_exit(), 0);
    std::string rewritten = dir.file("MERKITYT.ADI");
    // A record for each call written, none cut: the cut record's contact is one of a day
    // whose other contacts' marks cover it.
    size_t calls = 0;
    for (size_t at = rewritten.find("<CALL:"); at != std::string::npos;
         at = rewritten.find("<CALL:", at + 1)) {
      calls++;
    }
    EXPECT_GT(records_in(rewritten), records);
    EXPECT_EQ(static_cast<size_t>(records_in(rewritten)), calls) << rewritten;
    EXPECT_EQ(rewritten.compare(0, old.size(), old), 0);
    EXPECT_EQ(rewritten.substr(rewritten.size() - 7), "<EOR>\r\n");
  }
}

TEST(MarksRun, ARecordThatAnotherWriterAddsBetweenTwoAnswersIsKept) {
  sample_directory dir;
  write_file(dir.path() + "/loki.adi", LOG);
  const std::string theirs =
      "<call:6>OH9ZZZ<qso_date:8>20200101<time_on:6>101530<band:3>20m<state:3>206"
      "<comment:5>kes\xC3\xA4<eor>\n";
  program_run run(dir.path(), program_run::input::terminal, "C.UTF-8", {}, {"loki.adi"});
  ASSERT_TRUE(run.wait_for(PROMPT));
  run.send("m");
  ASSERT_TRUE(run.wait_for(QUESTION));
  run.send("\r");  // OH2ABC: the proposal, Espoo
  ASSERT_TRUE(run.wait_for("tunnus 2/2"));
  ASSERT_TRUE(run.wait_for(QUESTION, 2));
  std::string first = dir.file("MERKITYT.ADI");
  ASSERT_NE(first.find("<STATE:3>204 <EOR>\r\n"), std::string::npos) << first;
  // A logger appends to the file while the program waits for the next answer.
  std::ofstream(dir.path() + "/MERKITYT.ADI", std::ios::binary | std::ios::app) << theirs;
  run.send("341\r");
  ASSERT_TRUE(
      run.wait_for("MERKITYT.ADI oli muuttunut: luin sen uudelleen, 3 merkint\xC3\xA4\xC3\xA4."))
      << run.output;
  run.send(" ");
  ASSERT_TRUE(run.wait_for("Kaikki tunnukset k\xC3\xA4yty l\xC3\xA4pi.")) << run.output;
  run.send(" ");
  ASSERT_TRUE(run.wait_for(PROMPT, 2));
  run.send("x");
  EXPECT_EQ(run.wait_exit(), 0);
  EXPECT_EQ(dir.file("MERKITYT.ADI"),
            first + theirs +
                "<CALL:7>OH3XY/P <QSO_DATE:8>20240601 <TIME_ON:4>0800 <BAND:2>2m <MODE:2>FM "
                "<DXCC:3>224 <STATE:3>341 <EOR>\r\n"
                "<CALL:7>OH3XY/P <QSO_DATE:8>20240601 <TIME_ON:4>0900 <BAND:2>2m <MODE:2>FM "
                "<DXCC:3>224 <STATE:3>341 <EOR>\r\n");
}

}  // namespace

namespace {

// The records of the file for a call, as text to look for.
bool holds_mark(const std::string& file, const std::string& call, const std::string& state) {
  size_t at = file.find("<CALL:" + std::to_string(call.size()) + ">" + call + " ");
  if (at == std::string::npos) {
    return false;
  }
  size_t end = file.find("<EOR>", at);
  return file.substr(at, end - at).find("<STATE:3>" + state + " ") != std::string::npos;
}

// H accepts every proposal at once, P takes the last answer back, L changes a mark and removes
// one; MERKITYT.ADI holds each step when it is read back, and a restart counts what it holds.
TEST(MarksRun, AllProposalsAtOnceTheLastAnswerTakenBackAndMarksMendedInTheList) {
  sample_directory dir;
  write_file(dir.path() + "/loki.adi",
             "<CALL:6>OH2AAA<QSO_DATE:8>20240101<TIME_ON:4>1000<BAND:3>20m<MODE:2>CW"
             "<STATE:3>206<EOR>\n"
             "<CALL:6>OH2AAA<QSO_DATE:8>20240301<TIME_ON:4>1100<BAND:3>20m<MODE:2>CW<EOR>\n"
             "<CALL:6>OH3BBB<QSO_DATE:8>20240102<TIME_ON:4>1000<BAND:3>40m<MODE:3>SSB"
             "<STATE:3>837<EOR>\n"
             "<CALL:6>OH3BBB<QSO_DATE:8>20240302<TIME_ON:4>1100<BAND:3>40m<MODE:3>SSB<EOR>\n"
             "<CALL:6>OH5CCC<QSO_DATE:8>20240103<TIME_ON:4>1200<BAND:3>20m<MODE:2>CW<EOR>\n"
             "<CALL:6>OH6DDD<QSO_DATE:8>20240104<TIME_ON:4>1300<BAND:3>20m<MODE:2>CW<EOR>\n");
  const std::string LIST_PROMPT = "Rivin numero = muuta tai poista, Enter = seuraava sivu";
  {
    program_run run(dir.path(), program_run::input::terminal, "C.UTF-8", {}, {"loki.adi"});
    ASSERT_TRUE(run.wait_for(PROMPT));
    run.send("m");
    ASSERT_TRUE(run.wait_for(QUESTION)) << run.output;
    run.send("h\r");
    ASSERT_TRUE(run.wait_for("Hyv\xC3\xA4ksyt\xC3\xA4\xC3\xA4nk\xC3\xB6 kaikki ehdotukset? K/E"))
        << run.output;
    EXPECT_NE(run.output.find("Ehdotus on 2 tunnukselle, 2 yhteydelle:"), std::string::npos);
    run.send("k");
    ASSERT_TRUE(run.wait_for("Edellinen: 2 ehdotusta hyv\xC3\xA4ksytty, 2 yhteytt\xC3\xA4"))
        << run.output;
    std::string file = dir.file("MERKITYT.ADI");
    EXPECT_TRUE(holds_mark(file, "OH2AAA", "206")) << file;
    EXPECT_TRUE(holds_mark(file, "OH3BBB", "837")) << file;

    ASSERT_TRUE(run.wait_for(QUESTION, 2));
    run.send("Tampere\r");
    ASSERT_TRUE(run.wait_for("Edellinen: OH5CCC = 341 Tampere, 1 yhteys")) << run.output;
    EXPECT_TRUE(holds_mark(dir.file("MERKITYT.ADI"), "OH5CCC", "341"));
    ASSERT_TRUE(run.wait_for(QUESTION, 3));
    run.send("p\r");  // OH5CCC is asked again, and the file no longer holds its answer
    ASSERT_TRUE(run.wait_for(QUESTION, 4));
    EXPECT_FALSE(holds_mark(dir.file("MERKITYT.ADI"), "OH5CCC", "341")) << dir.file("MERKITYT.ADI");
    run.send("Espoo\r");
    ASSERT_TRUE(run.wait_for("Edellinen: OH5CCC = 204 Espoo, 1 yhteys")) << run.output;
    EXPECT_TRUE(holds_mark(dir.file("MERKITYT.ADI"), "OH5CCC", "204"));

    ASSERT_TRUE(run.wait_for(QUESTION, 5));
    run.send("l\r");
    ASSERT_TRUE(run.wait_for(LIST_PROMPT)) << run.output;
    run.send("1\r");
    ASSERT_TRUE(run.wait_for("Uusi kunta (numero tai nimi), - = poista")) << run.output;
    run.send("Vantaa\r");
    ASSERT_TRUE(run.wait_for(LIST_PROMPT, 2)) << run.output;
    EXPECT_TRUE(holds_mark(dir.file("MERKITYT.ADI"), "OH2AAA", "242"));
    run.send("2\r");
    ASSERT_TRUE(run.wait_for("Uusi kunta (numero tai nimi), - = poista", 2)) << run.output;
    run.send("-\r");
    ASSERT_TRUE(run.wait_for(LIST_PROMPT, 3)) << run.output;
    file = dir.file("MERKITYT.ADI");
    EXPECT_EQ(file.find("OH3BBB"), std::string::npos) << file;
    EXPECT_TRUE(holds_mark(file, "OH2AAA", "242")) << file;
    EXPECT_TRUE(holds_mark(file, "OH5CCC", "204")) << file;
    run.send("\x1b");
    ASSERT_TRUE(run.wait_for(QUESTION, 6));
    run.send("\x1b");
    ASSERT_TRUE(run.wait_for(PROMPT, 2)) << run.output;
    run.send("x");
    EXPECT_EQ(run.wait_exit(), 0);
  }
  // The next start counts what the file holds: OH3BBB's contact lacks its municipality again.
  program_run again(dir.path(), program_run::input::terminal, "C.UTF-8", {}, {"loki.adi"});
  ASSERT_TRUE(again.wait_for(PROMPT)) << again.output;
  EXPECT_NE(again.output.find("Luin 2 merkint\xC3\xA4\xC3\xA4 tiedostosta MERKITYT.ADI"),
            std::string::npos)
      << again.output;
  EXPECT_NE(again.output.find("  2 yhteytt\xC3\xA4 Suomeen ilman kuntaa: M merkitsee"),
            std::string::npos)
      << again.output;
  again.send("x");
  EXPECT_EQ(again.wait_exit(), 0);
}

}  // namespace
