/*
 * Checks how data files are cut into lines and how the text of a line is trimmed and turned into
 * numbers. Most cases run read_line over a stream of given bytes until it returns -1 and compare
 * the lines collected. The rules that matter are which bytes end a line, and that Ctrl-Z ends the
 * text only where nothing but padding follows. The register cases take the same rules through
 * register_of, to show that padding and byte order marks make no entries.
 */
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
  // The limit stops a reader that does not reach its end; the list then lacks "<-1>" and the
  // comparison fails.
  for (int i = 0; i < 20; i++) {
    int n = read_line(in, buffer, max);
    if (n < 0) {
      lines.push_back("<-1>");
      break;
    }
    EXPECT_EQ(buffer[n], 0);
    // Built with the length returned, so that NUL bytes inside a line are kept.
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
  // CR LF and LF CR are each one line end, while a second CR ends another line: "a", CR, CR, "b"
  // gives an empty line between. A final line end opens no further line.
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

TEST(ReadLine, CtrlZPaddingToTheEndEndsTheText) {
  // Padding is a Ctrl-Z followed by nothing but Ctrl-Z, CR and LF up to the end. One letter after
  // it turns the whole run into data: "a", Ctrl-Z, "b" on three lines gives three lines, the
  // middle one holding the Ctrl-Z.
  const line_case cases[] = {
      {"padding after the last line", "a\r\n\x1a\x1a\x1a\x1a", {"a", "<-1>"}},
      {"Ctrl-Z CR LF at the end", "a\r\n\x1a\r\n", {"a", "<-1>"}},
      {"padding of every kind", "a\r\n\x1a\r\n\x1a\n\x1a\x1a\r", {"a", "<-1>"}},
      {"padding straight after the text", "a\x1a\x1a\x1a", {"a", "<-1>"}},
      {"after a lone CR", "a\r\x1a\x1a", {"a", "<-1>"}},
      {"nothing but padding", "\x1a\x1a\r\n", {"<-1>"}},
      {"text after it on the line",
       "a\x1a\x1a"
       "b\r\n",
       {"a\x1a\x1a"
        "b",
        "<-1>"}},
      {"text after the padding", "a\r\n\x1a\r\nb", {"a", "\x1a", "b", "<-1>"}},
      {"an empty line before text",
       "a\n\n\x1a"
       "b",
       {"a", "",
        "\x1a"
        "b",
        "<-1>"}},
  };
  for (const line_case& c : cases) {
    EXPECT_EQ(lines_of(c.bytes), c.lines) << c.what;
  }

  FILE* in = stream_of("a\r\n\x1a\r\n\x1a");
  char buffer[8];
  EXPECT_EQ(read_line(in, buffer, 5), 1);
  EXPECT_EQ(read_line(in, buffer, 5), -1);
  // A caller may ask again after the end; the padding must not then come back as a line.
  EXPECT_EQ(read_line(in, buffer, 5), -1) << "the text stays ended";
  fclose(in);
}

TEST(DataLines, PaddingAndByteOrderMarksMakeNoEntries) {
  const std::string mark = "\xEF\xBB\xBF";
  struct register_case {
    const char* what;
    std::string bytes;
    std::vector<std::string> names;
  };
  // A mark is dropped at the start of a later line too, as joined files leave it there. It does
  // not make the name UTF-8: byte 0x84 after a mark stays 0x84.
  const register_case cases[] = {
      {"Ctrl-Z padding", "091Helsinki\r\n092Vantaa\r\n\x1a\x1a\x1a\x1a", {"Helsinki", "Vantaa"}},
      {"Ctrl-Z CR LF", "091Helsinki\r\n092Vantaa\r\n\x1a\r\n", {"Helsinki", "Vantaa"}},
      {"files joined with cat",
       mark + "091Helsinki\r\n" + mark + "092Vantaa\r\n" + mark + "101Tampere\r\n",
       {"Helsinki", "Vantaa", "Tampere"}},
      {"a mark before a code page 437 name",
       "091Helsinki\r\n" + mark + "092\x84\r\n",
       {"Helsinki", "\x84"}},
  };
  for (const register_case& c : cases) {
    municipality_register registry = register_of(c.bytes);
    ASSERT_EQ(registry.current_count, static_cast<int>(c.names.size())) << c.what;
    for (size_t i = 0; i < c.names.size(); i++) {
      EXPECT_EQ(registry.municipalities[i].name, c.names[i]) << c.what;
      // A mark left before the digits would keep them from being read and leave the number 0.
      EXPECT_NE(registry.municipalities[i].number, 0) << c.what;
    }
  }
}

TEST(ReadLine, CutsLongLinesAndSkipsTheirRest) {
  // Of 60 characters 55 are kept; the other five must not turn up as a line of their own.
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
  // With nothing but spaces the trimming has to stop at the start of the text.
  trim_right(spaces);
  EXPECT_STREQ(spaces, "");
}

TEST(DecimalValue, SkipsWhiteSpaceTakesOneSignAndSaturates) {
  EXPECT_EQ(decimal_value("091", 3), 91);
  EXPECT_EQ(decimal_value(" 91", 3), 91);
  EXPECT_EQ(decimal_value("-5x", 3), -5);
  EXPECT_EQ(decimal_value("+-5", 3), 0);
  // The second argument limits the characters read, so "12345" with 3 gives 123. A second sign, as
  // in "+-5", is no digit and leaves 0.
  EXPECT_EQ(decimal_value("12345", 3), 123);
  EXPECT_EQ(decimal_value("99999999999999999999", 20), 2147483647);
}

}  // namespace
