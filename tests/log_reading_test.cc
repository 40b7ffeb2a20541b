// The logs read at start on a scripted console whose storage fails as disks and other
// programs make files fail: what the user is told, and what W says of the counts.
#include <gtest/gtest.h>

#include <string>

#include "dialogue/startup.h"
#include "scripted_console.h"
#include "support.h"

namespace {

const std::string WAIT = "N\x84pp\x84\x84 jotain ...";

// The i-th of a log's records, each of another call, all of the same length.
std::string numbered_record(int i) {
  char record[96];
  snprintf(record, sizeof record,
           "<CALL:9>OH2X%05d<QSO_DATE:8>20240101<TIME_ON:4>1200<STATE:3>206<EOR>\r\n", i);
  return record;
}

std::string log_of(int records) {
  std::string log;
  for (int i = 0; i < records; i++) {
    log += numbered_record(i);
  }
  return log;
}

struct failing_read_case {
  const char* what;
  int records;  // a log of so many: below 256 kB it is read whole, above in parts
  bool cut;     // the file ends there, else its reads fail there
  int at_record;
  const char* tail;  // where in that record: the place is after its first bytes
};

TEST(LogReading, AReadThatStopsShortOfTheEndIsToldAndSoIsWhatTheCountsAreOf) {
  const failing_read_case cases[] = {
      {"a log read whole whose reads fail", 2000, false, 1500, "<CALL:9>OH2X0"},
      {"a log read whole that another program cut", 2000, true, 1500, "<CALL:9>OH2X0"},
      {"a log read in parts whose reads fail", 8000, false, 6123, "<CALL:9>OH2X0"},
      {"a log read in parts that another program cut", 8000, true, 6123, "<CAL"},
      {"a log read in parts whose reads fail in its first part", 8000, false, 1500, "<"},
  };
  for (const failing_read_case& c : cases) {
    SCOPED_TRACE(c.what);
    scripted_console con;
    con.data_files["OHCS.TXT"] = "206Helsinki\r\n";
    con.data_files["OHCAS.TXT"] = "Todiste OHCA\r\n";
    std::string log = log_of(c.records);
    long long place = static_cast<long long>(numbered_record(0).size()) * c.at_record +
                      static_cast<long long>(strlen(c.tail));
    ASSERT_GT(place, 1 << 16) << "past what the first read of the stream takes";
    con.log_files["LOKI.ADI"] = log;
    (c.cut ? con.log_cut_at : con.log_fails_at)["LOKI.ADI"] = place;
    con.type(" ");
    con.pause();  // the key that acknowledges the message drops those typed ahead of it
    con.type("wtw.txt\rx");
    const char* const arguments[] = {"LOKI.ADI"};
    program_arguments parsed = parse_arguments(1, arguments);
    EXPECT_EQ(run_program(con, parsed), 0);
    std::string count = std::to_string(c.at_record);
    EXPECT_NE(con.screen.find("Luin " + count +
                              " yhteytt\x84 tiedostosta LOKI.ADI, kunta tiedossa " + count +
                              " yhteydess\x84\r\nLokitiedoston 'LOKI.ADI' lukeminen "
                              "keskeytyi virheeseen tietueen " +
                              count + " j\x84lkeen\r\n" + WAIT + "\r\n"),
              std::string::npos)
        << con.screen.substr(0, 400);
    // Written from the viewer: UTF-8 with the system's line ends.
    std::string report = con.outputs["w.txt"];
    std::string end = con.text_line_end();
    EXPECT_EQ(report.rfind("WORKKIMISTIEDOT" + end + end, 0), 0u) << report.substr(0, 300);
    EXPECT_NE(report.find(end + end + "Loki LOKI.ADI" + end +
                          "Lokin LOKI.ADI luku keskeytyi: luvut ovat vain sen " + count +
                          " ensimm\xC3\xA4isest\xC3\xA4 tietueesta" + end + "Yhteyksi\xC3\xA4 " +
                          count + ", joista Suomeen " + count + "; kunta tiedossa " + count + end),
              std::string::npos)
        << report.substr(0, 300);
  }
}

TEST(LogReading, ALogReadToItsEndSaysNothingOfIt) {
  scripted_console con;
  con.data_files["OHCS.TXT"] = "206Helsinki\r\n";
  con.data_files["OHCAS.TXT"] = "Todiste OHCA\r\n";
  for (int records : {2000, 8000}) {
    std::string log = log_of(records);
    con.log_files["LOKI.ADI"] = log;
    con.log_cut_at["LOKI.ADI"] = static_cast<long long>(log.size());  // cut at its very end
    con.type("wtw.txt\rx");
    const char* const arguments[] = {"LOKI.ADI"};
    EXPECT_EQ(run_program(con, parse_arguments(1, arguments)), 0);
    EXPECT_EQ(con.take_screen().find("keskeytyi"), std::string::npos) << records;
    EXPECT_EQ(con.outputs["w.txt"].find("keskeytyi"), std::string::npos) << records;
  }
}

}  // namespace
