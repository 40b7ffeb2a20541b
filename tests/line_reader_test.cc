#include "data/line_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "support.h"

namespace {

// Every result of read_line until it gives -1, with "<-1>" for the end.
std::vector<std::string> lines_of(const std::string& bytes, int max = 55) {
  FILE* in = stream_of(bytes);
  std::vector<std::string> lines;
  char buffer[100];
  for (int i = 0; i < 20; i++) {
    int n = read_line(in, buffer, max);
    if (n < 0) {
      lines.push_back("<-1>");
      break;
    }
    EXPECT_EQ(buffer[n], 0);
    lines.push_back(std::string(buffer, n));
  }
  fclose(in);
  return lines;
}

struct line_case {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(ReadLine, SplitsEveryLineEndForm) {
  const line_case cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b", "<-1>"}},
      {"LF without final end", "a\nb", {"a", "b", "<-1>"}},
      {"lone and repeated CR", "a\r\rb", {"a", "", "b", "<-1>"}},
      {"LF CR is one end", "a\n\rb", {"a", "b", "<-1>"}},
      {"CR LF then final Ctrl-Z", "a\r\n\x1a", {"a", "<-1>"}},
      {"final Ctrl-Z ends the line", "a\x1a", {"a", "<-1>"}},
      {"inner Ctrl-Z is data",
       std::string("a\x1a"
                   "b\r\n"),
       {"a\x1a"
        "b",
        "<-1>"}},
      {"empty file", "", {"<-1>"}},
      {"LF LF then end", "a\n\n", {"a", "", "<-1>"}},
      {"CR then final Ctrl-Z", "\r\x1a", {"<-1>"}},
      {"lone LF lines", "a\nb\nc\n", {"a", "b", "c", "<-1>"}},
      {"CR LF CR LF gives an empty line", "a\r\n\r\nb", {"a", "", "b", "<-1>"}},
      {"Ctrl-Z after a line end, not last",
       "a\r\n\x1a"
       "b",
       {"a",
        "\x1a"
        "b",
        "<-1>"}},
      {"NUL bytes are stored", std::string("a\0b\n", 4), {std::string("a\0b", 3), "<-1>"}},
  };
  for (const line_case& c : cases) {
    EXPECT_EQ(lines_of(c.bytes), c.lines) << c.what;
  }
}

TEST(ReadLine, CutsLongLinesAndSkipsTheirRest) {
  std::string long_line = repeat('x', 60);
  EXPECT_EQ(lines_of(long_line + "\r\nnext\r\n"),
            (std::vector<std::string>{repeat('x', 55), "next", "<-1>"}));
}

TEST(Trim, LeftRemovesSpacesAndTabsRightOnlySpaces) {
  char left[] = " \t x";
  trim_left(left);
  EXPECT_STREQ(left, "x");
  char right[] = "x \t ";
  trim_right(right);
  EXPECT_STREQ(right, "x \t");
  char spaces[] = "    ";
  trim_right(spaces);
  EXPECT_STREQ(spaces, "");
}

TEST(DecimalValue, SkipsWhiteSpaceTakesOneSignAndSaturates) {
  EXPECT_EQ(decimal_value("091", 3), 91);
  EXPECT_EQ(decimal_value(" 91", 3), 91);
  EXPECT_EQ(decimal_value("-5x", 3), -5);
  EXPECT_EQ(decimal_value("+-5", 3), 0);
  EXPECT_EQ(decimal_value("12345", 3), 123);
  EXPECT_EQ(decimal_value("99999999999999999999", 20), 2147483647);
}

}  // namespace
