/*
 * Feeds scripts of terminal bytes to a key_decoder and compares the keys that come out with DOS
 * codes: a code page 437 byte for a character, or 0 and then a second code for an extended key. A
 * script may also hold points where the wait for more input runs out, so timing is tested without
 * a clock. decode plays a script, draining the decoder after each step and once more after the end
 * of input. The last test checks the code page table and the UTF-8 encoder by themselves.
 */
#include "console/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "text/cp437.h"

namespace {

// Lies outside 0 to 255, so no byte of a script can be taken for it.
const int T = -1;  // in a byte script: the wait for a further byte runs out here

// ISO 8859-15 by its differences from ISO 8859-1, whose bytes are their own code points.
struct single_byte_codeset {
  uint32_t code_points[128];
};

// Starts with each byte as its own code point and then overwrites the eight that differ; byte
// 0xA4, for instance, sits at index 0x24 and becomes 0x20AC.
single_byte_codeset iso_8859_15() {
  single_byte_codeset codeset{};
  for (int byte = 0x80; byte <= 0xFF; byte++) {
    codeset.code_points[byte - 0x80] = static_cast<uint32_t>(byte);
  }
  const uint32_t differences[][2] = {{0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161},
                                     {0xB4, 0x017D}, {0xB8, 0x017E}, {0xBC, 0x0152},
                                     {0xBD, 0x0153}, {0xBE, 0x0178}};
  for (const auto& difference : differences) {
    codeset.code_points[difference[0] - 0x80] = difference[1];
  }
  return codeset;
}

// codeset: the code points of the bytes from 0x80 up; null for UTF-8.
std::vector<int> decode(const std::vector<int>& script,
                        const single_byte_codeset* codeset = nullptr) {
  key_decoder decoder;
  // The codeset has to be chosen before the first byte is fed, as it decides how bytes from 0x80
  // up are read.
  if (codeset != nullptr) {
    decoder.use_single_byte_codeset(codeset->code_points);
  }
  std::vector<int> keys;
  // One step can yield several keys, such as 27 and 'x' for an Esc followed by x, or none, so this
  // takes keys until the decoder has no more.
  auto drain = [&] {
    while (decoder.has_key()) {
      keys.push_back(decoder.take_key());
    }
  };
  for (int step : script) {
    if (step == T) {
      decoder.timed_out();
    } else {
      decoder.feed(static_cast<unsigned char>(step));
    }
    drain();
  }
  // An Esc still held back comes out as 27 only here, when no further byte can follow it.
  decoder.end_of_input();
  drain();
  return keys;
}

std::vector<int> bytes(const std::string& text) {
  std::vector<int> script;
  // unsigned char matters: where char is signed, 0xFF would become -1, which is T, and the script
  // would hold a wait in place of a byte.
  for (unsigned char byte : text) {
    script.push_back(byte);
  }
  return script;
}

struct decode_case {
  const char* what;
  std::vector<int> script;
  std::vector<int> keys;
};

TEST(KeyDecoder, TurnsTerminalBytesIntoDosKeyCodes) {
  // CR LF counts as one Enter, so "\r\n\n\r" gives three. Some literals are split because a hex
  // escape takes in every hex digit that follows: "\xC3a" would be one escape. A zero byte gives
  // no key, since 0 announces an extended one.
  const decode_case cases[] = {
      {"printable", bytes("aZ5 "), {'a', 'Z', '5', ' '}},
      {"Enter as CR, LF and CR LF", bytes("\r\n\n\r"), {13, 13, 13}},
      {"Backspace as DEL and BS", {0x7F, 0x08}, {8, 8}},
      {"Tab", {9}, {9}},
      {"UTF-8 letters as code page 437",
       bytes("\xC3\xA4\xC3\x84\xC3\xB6\xE2\x89\xA5"),
       {0x84, 0x8E, 0x94, 0xF2}},
      {"no code page 437 form", bytes("\xE2\x82\xAC\xF0\x9F\x98\x80"), {'?', '?'}},
      {"broken UTF-8 keeps the next byte",
       bytes("\xC3"
             "a\xFF"),
       {'?', 'a', '?'}},
      {"cursor keys, CSI", bytes("\x1b[A\x1b[B\x1b[C\x1b[D"), {0, 0x48, 0, 0x50, 0, 0x4D, 0, 0x4B}},
      {"cursor keys, SS3", bytes("\x1bOA\x1bOD\x1bOH\x1bOF"), {0, 0x48, 0, 0x4B, 0, 0x47, 0, 0x4F}},
      {"with modifiers", bytes("\x1b[1;5D\x1b[1;2A"), {0, 0x4B, 0, 0x48}},
      {"Home End Insert Delete PgUp PgDn",
       bytes("\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[2~\x1b[3~\x1b[5~\x1b[6~"),
       {0, 0x47, 0, 0x4F, 0, 0x47, 0, 0x4F, 0, 0x52, 0, 0x53, 0, 0x49, 0, 0x51}},
      {"F1..F4 in SS3 and modified CSI",
       bytes("\x1bOP\x1bOS\x1b[1;5P"),
       {0, 0x3B, 0, 0x3E, 0, 0x3B}},
      {"F5..F12",
       bytes("\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24;2~"),
       {0, 0x3F, 0, 0x40, 0, 0x44, 0, 0x85, 0, 0x86}},
      {"Linux console F1", bytes("\x1b[[A"), {0, 0x3B}},
      {"unknown sequences give nothing", bytes("\x1b[99~\x1b[200~x\x1b[Z\x1bOz"), {'x'}},
      {"lone Esc after the wait", {0x1B, T, 'a'}, {27, 'a'}},
      {"Esc Esc", {0x1B, 0x1B, T}, {27, 27}},
      {"Esc then an ordinary byte", bytes("\x1bx"), {27, 'x'}},
      {"sequence split across reads", {0x1B, '[', '1', ';', '5', 'A'}, {0, 0x48}},
      {"unfinished sequence is dropped at the wait", {0x1B, '[', '1', T, 'b'}, {'b'}},
      {"control byte inside a sequence survives", bytes("\x1b[1\r"), {13}},
      {"Esc at the end of input", {0x1B}, {27}},
      {"endless parameters", bytes("\x1b[" + std::string(100, '1') + "A"), {0, 0x48}},
      {"Ctrl-@ announces no extended key", {'a', 0, 'K', 0, T}, {'a', 'K'}},
  };
  for (const decode_case& c : cases) {
    EXPECT_EQ(decode(c.script), c.keys) << c.what;
  }
}

TEST(KeyDecoder, InASingleByteCodesetEachByteIsALetterOfCodePage437) {
  // Each byte goes through the codeset to a code point and from there to code page 437: 0xE4
  // becomes 0x84, while 0xA4 is U+20AC, which has no place there and gives '?'.
  const decode_case cases[] = {
      {"Finnish letters",
       bytes("M\xE4kinen \xC4\xF6\xD6\xE5\xC5"),
       {'M', 0x84, 'k', 'i', 'n', 'e', 'n', ' ', 0x8E, 0x94, 0x99, 0x86, 0x8F}},
      {"other letters of code page 437",
       bytes("\xE9\xFC\xC7\xDF\xA3"),
       {0x82, 0x81, 0x80, 0xE1, 0x9C}},
      {"where ISO 8859-15 differs from ISO 8859-1 code page 437 has nothing",
       bytes("\xA4\xA6\xBC\xBD"),
       {'?', '?', '?', '?'}},
      {"UTF-8 bytes are two letters here", bytes("\xC3\xA4"), {'?', '?'}},
      {"a C1 control byte is no CSI",
       bytes("\x9B"
             "2J\x85"),
       {'?', '2', 'J', '?'}},
      {"escape sequences and controls as before",
       bytes("\x1b[D\x1bOP\x7F\r\n"),
       {0, 0x4B, 0, 0x3B, 8, 13}},
  };
  const single_byte_codeset codeset = iso_8859_15();
  for (const decode_case& c : cases) {
    EXPECT_EQ(decode(c.script, &codeset), c.keys) << c.what;
  }
}

TEST(KeyDecoder, WaitsOnlyInsideEscapeSequences) {
  key_decoder decoder;
  EXPECT_FALSE(decoder.awaiting_sequence());
  decoder.feed(0x1B);
  EXPECT_TRUE(decoder.awaiting_sequence());
  // The Esc is held back, since it may be a key by itself or the start of a sequence; the next
  // byte or the end of the wait decides.
  EXPECT_FALSE(decoder.has_key());
  decoder.feed('[');
  EXPECT_TRUE(decoder.awaiting_sequence());
  decoder.feed('D');
  EXPECT_FALSE(decoder.awaiting_sequence());
  decoder.feed(0xC3);
  EXPECT_FALSE(decoder.awaiting_sequence()) << "a UTF-8 character is waited for without limit";
}

TEST(Cp437, MapsEveryByteAndBack) {
  EXPECT_EQ(cp437_unicode[0x84], 0x00E4);
  EXPECT_EQ(cp437_unicode[0x8E], 0x00C4);
  EXPECT_EQ(cp437_unicode[0x94], 0x00F6);
  EXPECT_EQ(cp437_unicode[0xF2], 0x2265);
  EXPECT_EQ(cp437_unicode[0xC9], 0x2554);
  EXPECT_EQ(cp437_unicode[0x1B], 0x2190);
  EXPECT_EQ(cp437_unicode[0x7F], 0x2302);
  EXPECT_EQ(cp437_unicode[0x00], 0x0020);
  // Only the upper half is taken there and back: below 0x80 the way back is not unique, as 0x00
  // maps to the space too.
  for (int byte = 0x80; byte <= 0xFF; byte++) {
    EXPECT_EQ(static_cast<unsigned char>(cp437_from_unicode(cp437_unicode[byte])), byte);
  }
  // utf8_encode is asked for three bytes here and out has no room for a terminator, so the string
  // is built with its length.
  char out[3];
  ASSERT_EQ(utf8_encode(0x2554, out), 3u);
  EXPECT_EQ(std::string(out, 3), "\xE2\x95\x94");
}

}  // namespace
