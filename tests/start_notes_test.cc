// What the start-up found stands on the menu under the log line, after the start and after
// every return to the menu, on the real program.
#include <gtest/gtest.h>

#include <fstream>

#include "program_run.h"

namespace {

const std::string PROMPT = "Valinta: ";

TEST(StartNotes, StandOnTheMenuAfterTheStartAndAfterAReturnFromW) {
  sample_directory dir;
  std::ofstream(dir.path() + "/loki.adi", std::ios::binary)
      << "<CALL:6>OH2ABC<QSO_DATE:8>20240101<BAND:3>20m<STATE:3>206<OPERATOR:6>OH2XYZ<EOR>\r\n"
         "<CALL:6>OH5ABC<QSO_DATE:8>20240101<BAND:3>20m<OPERATOR:6>OH2XYZ<EOR>\r\n"
         "<CALL:6>OH6ABC<QSO_DATE:8>20240102<BAND:3>20m<OPERATOR:6>OH2XYZ<EOR>\r\n";
  std::ofstream(dir.path() + "/OMAT.TXT", std::ios::binary) << "Tunnus: OH3ABC\r\n";
  std::ofstream(dir.path() + "/loki.adx", std::ios::binary) << "<?xml version=\"1.0\"?>\r\n";
  program_run run(dir.path(), program_run::input::terminal, "C.UTF-8", {},
                  {"loki.adi", "loki.adx", "puuttuu.adi"});
  for (int i = 0; i < 2; i++) {
    ASSERT_TRUE(run.wait_for("jotain ...", i + 1)) << run.output;
    run.send(" ");
  }
  const std::string notes =
      "  Lokit: 3 yhteytt\xC3\xA4, kunta tiedossa 1\r\n"
      "  OMAT.TXT:n tunnus OH3ABC ei ole lokien tunnus OH2XYZ\r\n"
      "  2 yhteytt\xC3\xA4 Suomeen ilman kuntaa: M merkitsee\r\n"
      "  Lokitiedosto loki.adx on ADX-muotoa: vie se ADI-muodossa\r\n"
      "  Lokia 'puuttuu.adi' en voinut lukea: tiedostoa ei ole\r\n"
      "\r\n    Valinta: ";
  ASSERT_TRUE(run.wait_for(PROMPT)) << run.output;
  size_t first = run.output.find(notes);
  EXPECT_NE(first, std::string::npos) << run.output;
  // W to a file, and back at the menu.
  run.send("wtw.txt\rx");
  ASSERT_TRUE(run.wait_for(PROMPT, 2)) << run.output;
  EXPECT_NE(run.output.find(notes, first + notes.size()), std::string::npos) << run.output;
  run.send("x");
  EXPECT_EQ(run.wait_exit(), 0);
}

}  // namespace
