// The screen output shared by the platforms: what acts as a control, and one write per update.
#include "console/terminal/screen_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminal/key_queue.h"

namespace {

// All 256 byte values are tried, so a byte that acts without being listed here fails the test just
// as a listed one that does not act. 0x08 is backspace and 0x07 the bell.
TEST(ScreenText, OnlyCrAndLfActInAReportTheProgramsOwnTextsMayAlsoStepBackAndRing) {
  for (int byte = 0; byte < 256; byte++) {
    bool line = byte == '\r' || byte == '\n';
    bool own = line || byte == 0x08 || byte == 0x07;
    auto b = static_cast<unsigned char>(byte);
    EXPECT_EQ(acts_on_screen(b, text_origin::report), line) << byte;
    EXPECT_EQ(acts_on_screen(b, text_origin::program), own) << byte;
  }
}

struct recorded {
  std::vector<std::string> writes;
  bool accepts = true;
};

// The bytes are kept even when the answer is a refusal, so writes shows what was offered, not what
// was accepted.
bool record(void* context, const char* bytes, size_t length) {
  auto& into = *static_cast<recorded*>(context);
  into.writes.emplace_back(bytes, length);
  return into.accepts;
}

TEST(ScreenBuffer, WritesOncePerFlushAndBeforeItWouldOverflow) {
  recorded out;
  // With room for 8, abc and def make 6 and ghi would make 9, so the 6 go out alone; ghi and j
  // then make 4 and wait for the flush.
  screen_buffer<char, 8> buffer(record, &out);
  EXPECT_TRUE(buffer.flush()) << "nothing to write";
  EXPECT_TRUE(out.writes.empty());
  buffer.put("abc", 3);
  buffer.put("def", 3);
  EXPECT_TRUE(out.writes.empty()) << "collected, not written";
  buffer.put("ghi", 3);  // would not fit: what is there goes first
  buffer.put('j');
  EXPECT_TRUE(buffer.flush());
  EXPECT_EQ(out.writes, (std::vector<std::string>{"abcdef", "ghij"}));

  out.accepts = false;
  buffer.put("x", 1);
  EXPECT_FALSE(buffer.flush()) << "an output that does not take the bytes";
  EXPECT_EQ(buffer.size(), 0u) << "and they are dropped";
}

TEST(KeyQueue, KeysComeOutInOrderAndAFullQueueDropsTheNewest) {
  key_queue keys;
  EXPECT_EQ(keys.pop(), -1);
  // Around the ring twice, so the positions wrap.
  for (int round = 0; round < 2; round++) {
    // The second round's keys are one higher, so a value left over from the first shows up as a
    // wrong pop.
    for (int key = 0; key < key_queue::CAPACITY; key++) {
      EXPECT_TRUE(keys.push(key + round));
    }
    EXPECT_FALSE(keys.push(999));
    EXPECT_EQ(keys.size(), key_queue::CAPACITY);
    for (int key = 0; key < key_queue::CAPACITY / 2; key++) {
      EXPECT_EQ(keys.pop(), key + round);
    }
    // Half the keys are out, so there is room again, and 500 has to queue behind the older half.
    EXPECT_TRUE(keys.push(500));
    for (int key = key_queue::CAPACITY / 2; key < key_queue::CAPACITY; key++) {
      EXPECT_EQ(keys.pop(), key + round);
    }
    EXPECT_EQ(keys.pop(), 500);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(keys.pop(), -1);
  }
}

}  // namespace
