#include "log/adif_reader.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstring>
#include <utility>

#include "log/adif_fields.h"
#include "text/ascii.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace {

using namespace adif_fields;

// How far ahead of the next unread byte the reader may look: enough for a value whose length
// counts characters of up to four bytes each.
constexpr size_t CHARACTER_COUNTED_MAX = 256;
constexpr size_t LOOKAHEAD = 4 * CHARACTER_COUNTED_MAX + 1;
// What the reader makes sure it can see at a tag: the tag and a short value.
constexpr size_t WINDOW = 2 * LOOKAHEAD;
static_assert(WINDOW < ADIF_PART_BUFFER_SIZE && ADIF_PART_BUFFER_SIZE <= ADIF_BUFFER_SIZE);

constexpr size_t VALUE_CAPACITY = 4 * static_cast<size_t>(ADIF_QTH_CAPACITY);
// A length beyond any file's size: the value then runs past the end, as it would anyway.
constexpr int LENGTH_LIMIT = 1 << 30;

// A set of bytes, looked up by one load.
struct byte_set {
  bool table[256];
  constexpr bool operator[](unsigned char byte) const { return table[byte]; }
};

constexpr byte_set bytes_of(const char* bytes) {
  byte_set set{};
  for (const char* c = bytes; *c != 0; c++) {
    set.table[static_cast<unsigned char>(*c)] = true;
  }
  return set;
}

// The bytes that end a field's name in its tag.
constexpr byte_set ENDS_NAME = bytes_of("<:>");

// The bytes that make a value no text: the control bytes but the tab.
constexpr byte_set CONTROL_BYTE = [] {
  byte_set set{};
  for (int byte = 0; byte < 0x20; byte++) {
    set.table[byte] = byte != '\t';
  }
  return set;
}();

// The bytes that loggers write between two fields: a blank, a line's end.
constexpr byte_set BETWEEN_FIELDS = bytes_of(" \r\n");

// Empties every field. Each is a text ended by its 0, so its first byte empties it: a record
// is cleared once for each of many thousands, and all of it would be ten times as many bytes.
// One store for each field at a place known when compiled, no loop through the table: the
// caller's record may hold anything before the first, so the present mask cannot tell which.
template <size_t... each>
void clear_fields(char* bytes, std::index_sequence<each...>) {
  ((bytes[FIELDS[each].offset] = 0), ...);
}

void clear_record(adif_record& record) {
  clear_fields(reinterpret_cast<char*>(&record), std::make_index_sequence<FIELD_COUNT>());
  record.present = 0;
  record.invalid_key = false;
}

// Makes at least count bytes (at most WINDOW) after the next unread one available, unless
// the file ends first; returns how many are. A read that fails, or a file that ends before
// the size it had when opened (another program cut it), ends the reading too, told in
// read_failed: the rest of the log is not there to be read.
size_t available(adif_reader& reader, size_t count) {
  while (reader.end - reader.begin < count && !reader.file_ended) {
    if (reader.begin > 0) {
      memmove(reader.buffer, reader.buffer + reader.begin, reader.end - reader.begin);
      reader.buffer_offset += static_cast<long long>(reader.begin);
      reader.end -= reader.begin;
      reader.begin = 0;
    }
    size_t room = reader.capacity - reader.end;
    // The log as it was when it was opened: one that a logger goes on writing would never end.
    if (reader.file_size >= 0) {
      long long left = reader.file_size - reader.buffer_offset - static_cast<long long>(reader.end);
      room = left <= 0 ? 0 : left < static_cast<long long>(room) ? static_cast<size_t>(left) : room;
    }
    unsigned char* into = reader.buffer + reader.end;
    size_t got = 0;
    if (room > 0) {
      got = reader.bytes != nullptr
                ? reader.bytes->read_at(reader.buffer_offset + static_cast<long long>(reader.end),
                                        into, room)
                : fread(into, 1, room, reader.in);
    }
    if (got == 0) {
      reader.file_ended = true;
      bool short_of_size = room > 0 && reader.file_size >= 0;
      reader.read_failed = short_of_size || (reader.bytes == nullptr && ferror(reader.in) != 0);
    }
    reader.end += got;
  }
  size_t there = reader.end - reader.begin;
  return there < count ? there : count;
}

int peek(adif_reader& reader) {
  if (reader.begin < reader.end || available(reader, 1) > 0) {
    return reader.buffer[reader.begin];
  }
  return -1;
}

// Passes over everything up to the next '<' or the end.
void skip_to_next_tag(adif_reader& reader) {
  // Most often one blank or a line end stands between two fields.
  for (int i = 0; i < 3 && reader.begin < reader.end; i++) {
    unsigned char byte = reader.buffer[reader.begin];
    if (byte == '<') {
      return;
    }
    if (!BETWEEN_FIELDS[byte]) {
      break;
    }
    reader.begin++;
  }
  while (peek(reader) >= 0) {
    const unsigned char* from = reader.buffer + reader.begin;
    const void* tag = memchr(from, '<', reader.end - reader.begin);
    if (tag != nullptr) {
      reader.begin += static_cast<size_t>(static_cast<const unsigned char*>(tag) - from);
      return;
    }
    reader.begin = reader.end;
  }
}

// The bytes that begin a letter: ASCII's, or any beyond ASCII.
constexpr byte_set LETTER_START = [] {
  byte_set set{};
  for (int byte = 0; byte < 256; byte++) {
    set.table[byte] = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || byte >= 0x80;
  }
  return set;
}();

bool is_letter_start(int c) {
  return c >= 0 && LETTER_START[static_cast<unsigned char>(c)];
}

bool is_value_end(int c) {
  return c < 0 || c == '<' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The bytes that a value of length bytes really takes. Some loggers count UTF-8 characters
// instead of bytes: where the byte count stops inside a character or right before a letter,
// while the character count stops where a value plainly ends, the character count holds.
size_t value_bytes(adif_reader& reader, size_t length, size_t there) {
  if (length == 0 || length > CHARACTER_COUNTED_MAX || there <= length) {
    return length;
  }
  const unsigned char* data = reader.buffer + reader.begin;
  if (!is_letter_start(data[length])) {
    return length;
  }
  size_t bytes = 0;
  for (size_t characters = 0; characters < length; characters++) {
    unsigned char lead = data[bytes];
    size_t size = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (size == 0 || bytes + size > there) {
      return length;
    }
    bytes += size;
  }
  bool valid = is_utf8_beyond_ascii(reinterpret_cast<const char*>(data), bytes, false);
  int after = bytes < there ? data[bytes] : -1;
  if (!valid || !is_value_end(after)) {
    return length;
  }
  return bytes;
}

// Code page 437 text of a value written in UTF-8, or else in Latin-1.
size_t text_in_cp437(const char* value, size_t length, char* out, size_t capacity) {
  if (is_utf8_beyond_ascii(value, length, true)) {
    return cp437_from_utf8(value, length, out, capacity);
  }
  size_t n = 0;
  for (; n < length && n < capacity; n++) {
    unsigned char byte = static_cast<unsigned char>(value[n]);
    out[n] = byte < 0x80 ? static_cast<char>(byte) : cp437_from_unicode(byte);
  }
  return n;
}

// Whether name[0..length) is word, ASCII letters compared without case.
bool names_equal(const char* name, size_t length, const char* word, size_t word_length) {
  if (length != word_length) {
    return false;
  }
  for (size_t i = 0; i < length; i++) {
    if (ascii_upper(name[i]) != word[i]) {
      return false;
    }
  }
  return true;
}

// The first byte from p that ends a field's name, or end.
const unsigned char* find_name_end(const unsigned char* p, const unsigned char* end) {
  while (p < end && !ENDS_NAME[*p]) {
    p++;
  }
  return p;
}

void store_field(adif_record& record, int which, const char* value, size_t length) {
  if (which < 0) {
    return;
  }
  const field& target = FIELDS[which];
  record.present |= 1U << which;
  char* text = reinterpret_cast<char*>(&record) + target.offset;
  unsigned bits = 0;
  bool control = false;
  for (size_t i = 0; i < length; i++) {
    auto byte = static_cast<unsigned char>(value[i]);
    bits |= byte;
    control |= CONTROL_BYTE[byte];
  }
  if (control) {
    text[0] = 0;
    record.invalid_key = record.invalid_key || ((1U << which) & KEY_FIELDS) != 0;
    return;
  }
  while (length > 0 && (value[0] == ' ' || value[0] == '\t')) {
    value++;
    length--;
  }
  while (length > 0 && (value[length - 1] == ' ' || value[length - 1] == '\t')) {
    length--;
  }
  size_t room = target.capacity - 1;
  size_t stored = 0;
  if (target.text && (bits & 0x80) != 0) {
    stored = text_in_cp437(value, length, text, room);
  } else {
    stored = length < room ? length : room;
    memcpy(text, value, stored);
  }
  text[stored] = 0;
}

enum class tag_kind { field, repeated, end_of_record, end_of_header, ignored, broken };

// Reads one tag and its data, from its '<'. A tag is looked at within the reader's window:
// one longer than that is no tag any logger writes, and is broken. A field of once_only that
// the record already has is left unread: it begins the next record.
tag_kind read_tag(adif_reader& reader, adif_record& record, uint32_t once_only) {
  size_t there = reader.end - reader.begin;
  if (there < WINDOW && !reader.file_ended) {
    there = available(reader, WINDOW);
  }
  const unsigned char* start = reader.buffer + reader.begin;
  const unsigned char* end = start + there;
  const unsigned char* tag_end = there > LOOKAHEAD ? start + LOOKAHEAD : end;
  const unsigned char* p = find_name_end(start + 1, tag_end);
  auto name_length = static_cast<size_t>(p - start - 1);
  packed_name name{};
  if (end - (start + 1) >= 16) {
    name = pack_name(start + 1, name_length);
  } else {
    for (const unsigned char* c = start + 1; c < p; c++) {
      add_byte(name, *c);
    }
  }
  if (p == tag_end || *p == '<') {
    reader.begin += static_cast<size_t>(p - start);
    skip_to_next_tag(reader);
    return tag_kind::broken;
  }
  if (*p == '>') {
    reader.begin += static_cast<size_t>(p + 1 - start);
    if (is_word(name, END_OF_RECORD)) {
      return tag_kind::end_of_record;
    }
    return is_word(name, END_OF_HEADER) ? tag_kind::end_of_header : tag_kind::ignored;
  }
  p++;
  int length = 0;
  int digits = 0;
  for (; p < tag_end && is_ascii_digit(static_cast<char>(*p)); p++, digits++) {
    int digit = *p - '0';
    length = length > (LENGTH_LIMIT - digit) / 10 ? LENGTH_LIMIT : length * 10 + digit;
  }
  if (p < tag_end && *p == ':') {
    while (p < tag_end && *p != '<' && *p != '>') {
      p++;
    }
  }
  if (p == tag_end || *p != '>' || digits == 0) {
    reader.begin += static_cast<size_t>(p - start);
    skip_to_next_tag(reader);
    return tag_kind::broken;
  }
  int which = field_of(name);
  if (which >= 0 && (once_only & record.present & (1U << which)) != 0) {
    return tag_kind::repeated;
  }
  reader.begin += static_cast<size_t>(p + 1 - start);

  size_t wanted = static_cast<size_t>(length);
  if (wanted <= CHARACTER_COUNTED_MAX) {
    // The window holds the value and what follows it, up to LOOKAHEAD bytes or the end.
    size_t data_there = static_cast<size_t>(end - (p + 1));
    if (data_there < wanted) {
      skip_to_next_tag(reader);  // the value runs past the end of the file
      return tag_kind::broken;
    }
    wanted = value_bytes(reader, wanted, data_there);
    const char* value = reinterpret_cast<const char*>(reader.buffer + reader.begin);
    reader.begin += wanted;
    store_field(record, which, value, wanted < VALUE_CAPACITY ? wanted : VALUE_CAPACITY);
    return tag_kind::field;
  }
  // A long value: streamed through, its first bytes kept; the buffer moves under the name.
  // One that the file has no room for is a broken tag, like a short one, and what
  // follows it is read on.
  long long at = reader.buffer_offset + static_cast<long long>(reader.begin);
  if (reader.file_size >= 0 && at + static_cast<long long>(wanted) > reader.file_size) {
    skip_to_next_tag(reader);
    return tag_kind::broken;
  }
  char kept[VALUE_CAPACITY];
  size_t stored = 0;
  while (wanted > 0) {
    size_t chunk = reader.end - reader.begin;
    if (chunk == 0 && available(reader, 1) == 0) {
      return tag_kind::broken;  // the value runs past the end of the file
    }
    chunk = reader.end - reader.begin;
    if (chunk > wanted) {
      chunk = wanted;
    }
    size_t copy = chunk < sizeof kept - stored ? chunk : sizeof kept - stored;
    memcpy(kept + stored, reader.buffer + reader.begin, copy);
    stored += copy;
    reader.begin += chunk;
    wanted -= chunk;
  }
  store_field(record, which, kept, stored);
  return tag_kind::field;
}

// Stores a value of at most most bytes (at most eight, and as many as the field holds before its
// 0) that needs nothing done to it, all at once with its ending 0; false for any other, which
// store_field takes. Plain is ASCII without a blank or a control byte: a value with a blank
// inside would need nothing done either, but it is rare, and telling it from one with a blank at
// an end would cost each value. Eight bytes from value are in the buffer.
bool store_plain_value(char* text, size_t most, const unsigned char* value, size_t length) {
  static_assert(ADIF_NUMBER_CAPACITY >= 8, "each field has room for a word");
  uint64_t kept = NAME_MASKS[length < 8 ? length : 8].low;  // the value's bytes of the word
  uint64_t word = load_word(value) & kept;
  uint64_t filled = word | (~kept & ('!' * ONES));  // the bytes past the value as plain ones
  if (length > most || ((bytes_below(filled, '!') | word) & HIGHS) != 0) {
    return false;
  }
  memcpy(text, &word, sizeof word);
  text[length] = 0;  // the value's first byte past the word: length <= most
  return true;
}

// Reads on the tags that loggers write record after record, the fields of a record and its
// <EOR>, as read_tag reads them, but only while the window is in the buffer and only what needs
// none of read_tag's care: anything else (the end of the buffer, a tag it would call broken or
// repeated, a long value, a value counted in characters) is left to read_tag, from the '<' of
// that tag. Returns end_of_record once it has read an <EOR>, else ignored; fields_read tells
// whether it read a field.
tag_kind read_plain_tags(adif_reader& reader, adif_record& record, bool& fields_read) {
  const unsigned char* p = reader.buffer + reader.begin;
  if (reader.end - reader.begin < WINDOW) {
    return tag_kind::ignored;
  }
  const unsigned char* last_start = reader.buffer + reader.end - WINDOW;
  // The record's fields so far, held here: the stores of values might change it for all the
  // compiler knows, and it would read it back after each.
  uint32_t present = record.present;
  for (;;) {
    while (p <= last_start && *p != '<') {
      p++;
    }
    if (p > last_start) {
      break;
    }
    // The name from the sixteen bytes after the '<', without a branch on its length, which
    // changes from field to field.
    const unsigned char* name_start = p + 1;
    uint64_t low = load_word(name_start);
    uint64_t high = load_word(name_start + 8);
    unsigned name_length = static_cast<unsigned>(std::countr_zero(name_end_bytes(low))) / 8;
    if (name_length == 8) {  // most names are shorter
      name_length += static_cast<unsigned>(std::countr_zero(name_end_bytes(high))) / 8;
    }
    const unsigned char* name_end = name_start + name_length;
    const name_masks& masks = NAME_MASKS[name_length];
    packed_name name{low & masks.low, high & masks.high, name_length};
    if (*name_end == '>') {
      if (is_word(name, END_OF_RECORD)) {
        reader.begin = static_cast<size_t>(name_end + 1 - reader.buffer);
        record.present = present;
        return tag_kind::end_of_record;
      }
      break;
    }
    if (*name_end != ':') {
      break;  // '<', a name too long, or an '8' in it
    }
    // One or two digits, as nearly every length is, most often right before the '>'.
    const unsigned char* q = name_end + 1;
    unsigned first = q[0] - '0';
    unsigned second = q[1] - '0';
    if (first >= 10) {
      break;
    }
    size_t length = first;
    if (q[1] == '>') {
      q++;
    } else if (second < 10 && q[2] == '>') {
      length = first * 10 + second;
      q += 2;
    } else {
      bool two = second < 10;
      if (two && static_cast<unsigned>(q[2] - '0') < 10) {
        break;
      }
      length = two ? first * 10 + second : first;
      q += two ? 2 : 1;
      if (*q == ':') {  // a type indicator
        const unsigned char* tag_end = p + LOOKAHEAD;
        while (q < tag_end && *q != '<' && *q != '>') {
          q++;
        }
      }
      if (q >= p + LOOKAHEAD || *q != '>') {
        break;
      }
    }
    const field_slot& slot = field_slot_of(name);
    uint32_t bit = slot.bit;
    if ((present & bit & KEY_FIELDS) != 0) {
      break;
    }
    const unsigned char* value = q + 1;
    if (length > 0 && LETTER_START[value[length]]) {
      break;  // it may count characters, not bytes
    }
    char* text = reinterpret_cast<char*>(&record) + slot.offset;
    if (store_plain_value(text, slot.plain, value, length)) {
      present |= bit;
    } else if (slot.field >= 0) {
      record.present = present;
      store_field(record, slot.field, reinterpret_cast<const char*>(value),
                  length < VALUE_CAPACITY ? length : VALUE_CAPACITY);
      present = record.present;
    }
    fields_read = true;
    p = value + length;
  }
  reader.begin = static_cast<size_t>(p - reader.buffer);
  record.present = present;
  return tag_kind::ignored;
}

}  // namespace

namespace {

// Whether the file is ADX: its first byte but blanks (and a byte-order mark) is the '<' of
// "<?xml".
bool looks_like_adx(adif_reader& reader) {
  size_t there = available(reader, WINDOW);
  const unsigned char* data = reader.buffer + reader.begin;
  size_t i = 0;
  if (there >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
    i = 3;
  }
  while (i < there && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n')) {
    i++;
  }
  return there - i >= 5 && data[i] == '<' && data[i + 1] == '?' &&
         names_equal(reinterpret_cast<const char*>(data + i + 2), 3, "XML", 3);
}

}  // namespace

namespace {

// A reader keeps the buffer it was given: a reader started again reads into it again.
void use_buffer(adif_reader& reader, size_t capacity) {
  if (reader.storage == nullptr || reader.capacity != capacity) {
    reader.storage = std::make_unique_for_overwrite<unsigned char[]>(capacity);
    reader.buffer = reader.storage.get();
    reader.capacity = capacity;
  }
}

// The reader at offset, nothing read there yet.
void start_reading_at(adif_reader& reader, long long offset) {
  reader.begin = 0;
  reader.end = 0;
  reader.buffer_offset = offset;
  reader.file_ended = false;
  reader.read_failed = false;
  reader.broken_records = 0;
  reader.record_number = 0;
  reader.give_up_after = LLONG_MAX;
  reader.gave_up = false;
  reader.header_ended = false;
  reader.header_end = 0;
}

void start_at_beginning(adif_reader& reader) {
  start_reading_at(reader, 0);
  reader.is_adx = looks_like_adx(reader);
  // A file that does not begin with a tag has a header, up to <EOH>.
  reader.in_header = peek(reader) != '<';
}

}  // namespace

void adif_start(adif_reader& reader, FILE* in) {
  reader.in = in;
  reader.bytes = nullptr;
  use_buffer(reader, ADIF_BUFFER_SIZE);
  // The file's size tells a length that runs past its end before the value is read; where it
  // cannot be had (a pipe), such a value is found out at the end.
  reader.file_size = -1;
  if (fseek(in, 0, SEEK_END) == 0) {
    reader.file_size = ftell(in);
    if (fseek(in, 0, SEEK_SET) != 0) {
      reader.file_size = -1;
    }
  }
  start_at_beginning(reader);
}

void adif_read_through(adif_reader& reader, const log_bytes& bytes) {
  reader.bytes = &bytes;
}

void adif_restart(adif_reader& reader) {
  start_at_beginning(reader);
}

void adif_start_within(adif_reader& reader, const log_bytes& bytes, long long file_size,
                       long long offset) {
  reader.in = nullptr;
  reader.bytes = &bytes;
  use_buffer(reader, ADIF_PART_BUFFER_SIZE);
  reader.file_size = file_size;
  start_reading_at(reader, offset);
  reader.in_header = false;
  reader.is_adx = false;
}

adif_item adif_read(adif_reader& reader, adif_record& record) {
  clear_record(record);
  bool pending = false;  // fields read since the last record ended
  bool broken = false;
  for (;;) {
    tag_kind kind = reader.in_header ? tag_kind::ignored : read_plain_tags(reader, record, pending);
    if (kind != tag_kind::end_of_record) {
      skip_to_next_tag(reader);
      if (peek(reader) < 0) {
        // A record that a failed read cut is not broken: it was not read.
        if (reader.in_header || (!pending && !broken) || reader.read_failed) {
          return adif_item::end;
        }
        reader.record_number++;
        reader.broken_records++;
        return adif_item::broken;
      }
      uint32_t once_only = reader.in_header ? 0 : KEY_FIELDS;
      kind = read_tag(reader, record, once_only);
    }
    switch (kind) {
      case tag_kind::field:
        pending = true;
        break;
      case tag_kind::repeated:
        // The record lost its <EOR>: what was read is given up, and the tag that showed it
        // is read again as the first of the next record.
        reader.record_number++;
        reader.broken_records++;
        return adif_item::broken;
      case tag_kind::broken:
        broken = true;
        break;
      case tag_kind::ignored:
        if (adif_position(reader) > reader.give_up_after) {
          reader.gave_up = true;
          return adif_item::end;
        }
        break;
      case tag_kind::end_of_header:
        if (!reader.header_ended) {
          reader.header_end = adif_position(reader);
        }
        reader.in_header = false;
        reader.header_ended = true;
        clear_record(record);
        pending = false;
        broken = false;
        break;
      case tag_kind::end_of_record:
        // An <EOR> before any <EOH>: what looked like a header was a record.
        reader.in_header = false;
        if (!broken && !pending) {
          if (adif_position(reader) > reader.give_up_after) {
            reader.gave_up = true;
            return adif_item::end;
          }
          break;  // an empty record is no contact
        }
        reader.record_number++;
        if (broken || record.invalid_key) {
          reader.broken_records++;
          return adif_item::broken;
        }
        return adif_item::record;
    }
  }
}

bool adif_next(adif_reader& reader, adif_record& record) {
  for (;;) {
    switch (adif_read(reader, record)) {
      case adif_item::record:
        return true;
      case adif_item::broken:
        break;
      case adif_item::end:
        return false;
    }
  }
}
