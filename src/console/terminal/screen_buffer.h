// Screen output collected and written at once, before the program waits for a key or for
// anything slow, so that a menu never appears half drawn; and the rule of which bytes act on
// the screen. The platform files supply only the writing and the glyphs.
#pragma once

#include <cstddef>

// Where a text comes from: the program's own texts may ring the bell and step back; a report's
// bytes come from the data files, and only CR and LF act in them.
enum class text_origin { program, report };

// Whether a code page 437 byte acts on the screen as the control it is; every other byte shows
// as its glyph, so no byte of a data file or of typed input reaches the terminal as a control.
bool acts_on_screen(unsigned char byte, text_origin origin);

// Units (bytes, or the wide characters of a Windows console) for one write; when full, the
// buffer is written out through its writer before more is taken.
template <typename unit, size_t capacity>
class screen_buffer {
 public:
  // Writes units out; false when the output would not take them.
  using writer = bool (*)(void* context, const unit* units, size_t length);

  screen_buffer(writer write_out, void* context) : write_out_(write_out), context_(context) {}

  // At most capacity units at a time.
  void put(const unit* units, size_t length) {
    if (used_ + length > capacity) {
      flush();
    }
    for (size_t i = 0; i < length && used_ < capacity; i++) {
      units_[used_++] = units[i];
    }
  }
  void put(unit one) { put(&one, 1); }

  // Writes what is collected; false when the output would not take it (it is dropped).
  bool flush() {
    size_t length = used_;
    used_ = 0;
    return length == 0 || write_out_(context_, units_, length);
  }

  size_t size() const { return used_; }

 private:
  writer write_out_;
  void* context_;
  unit units_[capacity] = {};
  size_t used_ = 0;
};
