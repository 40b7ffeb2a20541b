// Arbitrary terminal input through the key decoder, with the reads split anywhere: a split is
// where the wait for a further byte may run out.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "check.h"
#include "console/terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) {
    return 0;
  }
  // The first four bytes seed where the reads are split.
  uint32_t splits =
      data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
  data += 4;
  size -= 4;

  // Plain bytes must come out one key each: no escape, no 8-bit byte, no CR LF pair, and no
  // NUL (Ctrl-@), which gives no key.
  bool plain = true;
  for (size_t i = 0; i < size; i++) {
    if (data[i] == 0x1B || data[i] >= 0x80 || data[i] == '\r' || data[i] == '\n' || data[i] == 0) {
      plain = false;
    }
  }

  key_decoder decoder;
  size_t keys = 0;
  auto drain = [&] {
    while (decoder.has_key()) {
      int key = decoder.take_key();
      check(key >= 0 && key <= 255, "key codes are bytes");
      if (plain) {
        unsigned char byte = data[keys];
        int expected = (byte == 0x7F || byte == 0x08) ? 8 : byte;
        check(key == expected, "a plain byte is its own key");
      }
      keys++;
    }
  };
  for (size_t i = 0; i < size; i++) {
    decoder.feed(data[i]);
    drain();
    splits = splits * 1103515245u + 12345u;
    if ((splits >> 16) % 4 == 0 && decoder.awaiting_sequence()) {
      decoder.timed_out();
      drain();
    }
  }
  decoder.end_of_input();
  drain();
  check(!plain || keys == size, "no plain byte is lost");
  return 0;
}
