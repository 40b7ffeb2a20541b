/*
 * Runs the start of the program against files held in memory and compares the whole screen text,
 * marks such as "<delay 1>" included. The tests call load_data for its count of current
 * municipalities, or -1 without a register, and run_program for the exit status that follows from
 * it.
 */
#include "dialogue/startup.h"

#include <gtest/gtest.h>

#include "scripted_console.h"
#include "support.h"

namespace {

const char WAIT_TEXT[] = "N\x84pp\x84\x84 jotain ...";

class Startup : public ::testing::Test {
 protected:
  scripted_console con;
  program_data data{};
};

TEST_F(Startup, ReadsBothFilesAndCountsFormerEntriesToo) {
  // The entry with ">" is a former municipality: the screen counts all 3, while load_data returns
  // the 2 current ones.
  con.data_files["OHCS.TXT"] = "101A\r\n102B\r\n150>101C\r\n";
  con.data_files["OHCAS.TXT"] = "Todiste OHCA\r\nTodiste R\r\n";
  EXPECT_EQ(load_data(con, data), 2);
  EXPECT_EQ(con.screen,
            "<delay 1><mode 3>Luin 3 kuntaa\r\n"
            "Luin tiedot 2 kuntatodisteesta\r\n\n");
}

TEST_F(Startup, MissingRegisterStopsWithStatusThree) {
  EXPECT_EQ(load_data(con, data), -1);
  EXPECT_EQ(con.screen, "<delay 1><mode 3>OHCS.TXT kateissa\n");
  // A fresh console, since run_program loads the data again and the first console's screen already
  // holds output.
  scripted_console again;
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_program(again), 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Abnormal program termination\r\n");
}

TEST_F(Startup, MissingCertificatesAreReportedAndCountedAsNone) {
  con.data_files["OHCS.TXT"] = "101A\r\n";
  EXPECT_EQ(load_data(con, data), 1);
  EXPECT_EQ(con.screen,
            "<delay 1><mode 3>Luin 1 kuntaa\r\n"
            "Tiedot todisteista puuttuvat\n\r"
            "Luin tiedot 0 kuntatodisteesta\r\n\n");
}

TEST_F(Startup, NoCurrentMunicipalitiesEndsWithoutTheMenu) {
  con.data_files["OHCS.TXT"] = "150>101C\r\n";
  EXPECT_EQ(run_program(con), 0);
  // Clearing the screen would leave this mark, so its absence shows that the menu was not drawn.
  EXPECT_EQ(con.screen.find("<clear>"), std::string::npos);
  EXPECT_NE(con.screen.find("Luin 1 kuntaa\r\n"), std::string::npos);
}

TEST_F(Startup, OverflowsAreShownAndWaitForAKey) {
  std::string big;
  // One entry over the limit of 500, and below one certificate over the limit of 6. The repeated
  // number 101 does no harm, as equal entries are counted separately.
  for (int i = 0; i < 501; i++) {
    big += "101A\r\n";
  }
  std::string many;
  for (int i = 0; i < 7; i++) {
    many += "Todiste T\r\n";
  }
  con.data_files["OHCS.TXT"] = big;
  con.data_files["OHCAS.TXT"] = many;
  // One key for each of the two waits, the register's and the certificates'.
  con.type("xy");
  load_data(con, data);
  EXPECT_EQ(con.screen, std::string("<delay 1><mode 3>") +
                            "Luin vain 500 kuntaa, loput j\x84iv\x84t pois!\r\n" + WAIT_TEXT +
                            "Luin 500 kuntaa\r\n" +
                            "Luin vain 6 todisteen tiedot, loput j\x84iv\x84t pois!\r\n" +
                            WAIT_TEXT + "Luin tiedot 6 kuntatodisteesta\r\n\n");
}

}  // namespace
