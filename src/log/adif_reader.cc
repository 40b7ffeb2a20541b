#include "log/adif_reader.h"

#include <cstddef>
#include <cstring>

#include "text/ascii.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace {

// How far ahead of the next unread byte the reader may look: enough for a value whose length
// counts characters of up to four bytes each.
constexpr size_t CHARACTER_COUNTED_MAX = 256;
constexpr size_t LOOKAHEAD = 4 * CHARACTER_COUNTED_MAX + 1;
static_assert(LOOKAHEAD < ADIF_BUFFER_SIZE);

constexpr int NAME_CAPACITY = 24;
constexpr size_t VALUE_CAPACITY = 4 * ADIF_QTH_CAPACITY;
// A length beyond any file's size: the value then runs past the end, as it would anyway.
constexpr int LENGTH_LIMIT = 1 << 30;

struct field {
  const char* name;
  size_t offset;
  size_t capacity;
  bool text;  // turned into code page 437
};

#define KUNNAT_FIELD(name, member, text) \
  { name, offsetof(adif_record, member), sizeof(adif_record::member), text }
const field FIELDS[] = {
    KUNNAT_FIELD("CALL", call, true),
    KUNNAT_FIELD("QSO_DATE", qso_date, false),
    KUNNAT_FIELD("BAND", band, false),
    KUNNAT_FIELD("FREQ", freq, false),
    KUNNAT_FIELD("MODE", mode, false),
    KUNNAT_FIELD("DXCC", dxcc, false),
    KUNNAT_FIELD("STATE", state, false),
    KUNNAT_FIELD("QTH", qth, true),
    KUNNAT_FIELD("PROP_MODE", prop_mode, false),
    KUNNAT_FIELD("QSL_RCVD", qsl_rcvd, false),
    KUNNAT_FIELD("LOTW_QSL_RCVD", lotw_qsl_rcvd, false),
    KUNNAT_FIELD("MY_DXCC", my_dxcc, false),
    KUNNAT_FIELD("MY_STATE", my_state, false),
    KUNNAT_FIELD("STATION_CALLSIGN", station_callsign, true),
    KUNNAT_FIELD("OPERATOR", operator_call, true),
};
#undef KUNNAT_FIELD

// Makes at least count bytes (at most LOOKAHEAD) after the next unread one available, unless
// the file ends first; returns how many are. A read error ends the file as its end does.
size_t available(adif_reader& reader, size_t count) {
  while (reader.end - reader.begin < count && !reader.file_ended) {
    if (reader.begin > 0) {
      memmove(reader.buffer, reader.buffer + reader.begin, reader.end - reader.begin);
      reader.end -= reader.begin;
      reader.begin = 0;
    }
    size_t got = fread(reader.buffer + reader.end, 1, ADIF_BUFFER_SIZE - reader.end, reader.in);
    if (got == 0) {
      reader.file_ended = true;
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

void advance(adif_reader& reader) {
  reader.begin++;
}

// Passes over everything up to the next '<' or the end.
void skip_to_next_tag(adif_reader& reader) {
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

bool is_letter_start(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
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

void store_field(adif_record& record, const char* name, const char* value, size_t length) {
  for (const field& target : FIELDS) {
    if (strcmp(target.name, name) != 0) {
      continue;
    }
    while (length > 0 && value[0] == ' ') {
      value++;
      length--;
    }
    while (length > 0 && value[length - 1] == ' ') {
      length--;
    }
    char* text = reinterpret_cast<char*>(&record) + target.offset;
    size_t room = target.capacity - 1;
    size_t stored = 0;
    if (target.text) {
      stored = text_in_cp437(value, length, text, room);
    } else {
      stored = length < room ? length : room;
      memcpy(text, value, stored);
    }
    text[stored] = 0;
    return;
  }
}

enum class tag_kind { field, end_of_record, end_of_header, ignored, broken };

// Reads one specifier and its data, from its '<'.
tag_kind read_tag(adif_reader& reader, adif_record& record) {
  advance(reader);
  char name[NAME_CAPACITY];
  size_t name_length = 0;
  int c = peek(reader);
  for (; c >= 0 && c != '<' && c != ':' && c != '>'; c = peek(reader)) {
    if (name_length + 1 < sizeof name) {
      name[name_length++] = ascii_upper(static_cast<char>(c));
    }
    advance(reader);
  }
  name[name_length] = 0;
  if (c < 0 || c == '<') {
    return tag_kind::broken;
  }
  advance(reader);
  if (c == '>') {
    if (strcmp(name, "EOR") == 0) {
      return tag_kind::end_of_record;
    }
    return strcmp(name, "EOH") == 0 ? tag_kind::end_of_header : tag_kind::ignored;
  }
  int length = 0;
  int digits = 0;
  for (c = peek(reader); is_ascii_digit(static_cast<char>(c)); c = peek(reader)) {
    int digit = c - '0';
    length = length > (LENGTH_LIMIT - digit) / 10 ? LENGTH_LIMIT : length * 10 + digit;
    digits++;
    advance(reader);
  }
  if (c == ':') {
    advance(reader);
    for (c = peek(reader); c >= 0 && c != '<' && c != '>'; c = peek(reader)) {
      advance(reader);
    }
  }
  if (c != '>' || digits == 0) {
    skip_to_next_tag(reader);
    return tag_kind::broken;
  }
  advance(reader);

  char value[VALUE_CAPACITY];
  size_t stored = 0;
  size_t wanted = static_cast<size_t>(length);
  size_t there = available(reader, wanted <= CHARACTER_COUNTED_MAX ? LOOKAHEAD : 1);
  if (wanted <= CHARACTER_COUNTED_MAX) {
    if (there < wanted) {
      reader.begin = reader.end;
      return tag_kind::broken;
    }
    wanted = value_bytes(reader, wanted, there);
  }
  while (wanted > 0) {
    size_t chunk = reader.end - reader.begin;
    if (chunk == 0 && available(reader, 1) == 0) {
      return tag_kind::broken;  // the value runs past the end of the file
    }
    chunk = reader.end - reader.begin;
    if (chunk > wanted) {
      chunk = wanted;
    }
    size_t copy = chunk < sizeof value - stored ? chunk : sizeof value - stored;
    memcpy(value + stored, reader.buffer + reader.begin, copy);
    stored += copy;
    reader.begin += chunk;
    wanted -= chunk;
  }
  store_field(record, name, value, stored);
  return tag_kind::field;
}

}  // namespace

void adif_start(adif_reader& reader, FILE* in) {
  reader.in = in;
  reader.begin = 0;
  reader.end = 0;
  reader.file_ended = false;
  reader.broken_records = 0;
  // A file that does not begin with a specifier has a header, up to <EOH>.
  reader.in_header = peek(reader) != '<';
}

bool adif_next(adif_reader& reader, adif_record& record) {
  record = adif_record{};
  bool pending = false;  // fields read since the last record ended
  bool broken = false;
  for (;;) {
    skip_to_next_tag(reader);
    if (peek(reader) < 0) {
      if (!reader.in_header && (pending || broken)) {
        reader.broken_records++;
      }
      return false;
    }
    switch (read_tag(reader, record)) {
      case tag_kind::field:
        pending = true;
        break;
      case tag_kind::broken:
        broken = true;
        break;
      case tag_kind::ignored:
        break;
      case tag_kind::end_of_header:
        reader.in_header = false;
        record = adif_record{};
        pending = false;
        broken = false;
        break;
      case tag_kind::end_of_record:
        // An <EOR> before any <EOH>: what looked like a header was a record.
        reader.in_header = false;
        if (!broken && pending) {
          return true;
        }
        if (!broken) {
          break;  // an empty record is no contact
        }
        reader.broken_records++;
        record = adif_record{};
        pending = false;
        broken = false;
        break;
    }
  }
}
