// The fields of a record that the ADIF reader keeps, and how a field's name, in any case, finds
// its place in the record: the name read as two words, looked up in a table where each field
// has a slot of its own. For the reader alone (adif_reader.cc).
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "log/adif_reader.h"

namespace adif_fields {

constexpr size_t MAX_NAME_LENGTH = 16;  // STATION_CALLSIGN

struct field {
  char name[MAX_NAME_LENGTH + 1];
  size_t name_length;
  size_t offset;
  size_t capacity;
  bool text;  // turned into code page 437
};

#define KUNNAT_FIELD(name, member, text) \
  { name, sizeof(name) - 1, offsetof(adif_record, member), sizeof(adif_record::member), text }
// CALL and QSO_DATE first: a record has each once, so a second one begins the next record.
constexpr field FIELDS[] = {
    KUNNAT_FIELD("CALL", call, true),
    KUNNAT_FIELD("QSO_DATE", qso_date, false),
    KUNNAT_FIELD("TIME_ON", time_on, false),
    KUNNAT_FIELD("BAND", band, false),
    KUNNAT_FIELD("FREQ", freq, false),
    KUNNAT_FIELD("MODE", mode, false),
    KUNNAT_FIELD("DXCC", dxcc, false),
    KUNNAT_FIELD("STATE", state, false),
    KUNNAT_FIELD("QTH", qth, true),
    KUNNAT_FIELD("QTH_INTL", qth_intl, true),
    KUNNAT_FIELD("PROP_MODE", prop_mode, false),
    KUNNAT_FIELD("QSL_RCVD", qsl_rcvd, false),
    KUNNAT_FIELD("LOTW_QSL_RCVD", lotw_qsl_rcvd, false),
    KUNNAT_FIELD("QSLRDATE", qsl_rcvd_date, false),
    KUNNAT_FIELD("LOTW_QSLRDATE", lotw_rcvd_date, false),
    KUNNAT_FIELD("LOTWRDATE", lotw_rcvd_date, false),
    KUNNAT_FIELD("QSL_SENT", qsl_sent, false),
    KUNNAT_FIELD("QSL_SDATE", qsl_sent_date, false),
    KUNNAT_FIELD("LOTW_QSL_SENT", lotw_qsl_sent, false),
    KUNNAT_FIELD("MY_DXCC", my_dxcc, false),
    KUNNAT_FIELD("MY_STATE", my_state, false),
    KUNNAT_FIELD("STATION_CALLSIGN", station_callsign, true),
    KUNNAT_FIELD("OPERATOR", operator_call, true),
    KUNNAT_FIELD("GRIDSQUARE", gridsquare, false),
    KUNNAT_FIELD("NAME", name, true),
    KUNNAT_FIELD("ADDRESS", address, true),
};
constexpr int FIELD_COUNT = sizeof FIELDS / sizeof FIELDS[0];
static_assert(FIELD_COUNT <= 32, "one bit of adif_record::present each");
constexpr int CALL_FIELD = 0;
constexpr int DATE_FIELD = 1;
constexpr uint32_t KEY_FIELDS = (1U << CALL_FIELD) | (1U << DATE_FIELD);
#undef KUNNAT_FIELD

// Words are read from the buffer as they lie in memory, the first byte lowest.
static_assert(std::endian::native == std::endian::little);
constexpr uint64_t ONES = 0x0101010101010101ULL;
constexpr uint64_t HIGHS = 0x80 * ONES;

// A field's name as up to sixteen bytes, as the file has them, packed into two words: the names
// of a record's many fields, most of them of no use here, are told apart by a few operations
// on words each.
struct packed_name {
  uint64_t low;
  uint64_t high;
  size_t length;
};

constexpr void add_byte(packed_name& name, unsigned char c) {
  if (name.length < 8) {
    name.low |= static_cast<uint64_t>(c) << (8 * name.length);
  } else if (name.length < MAX_NAME_LENGTH) {
    name.high |= static_cast<uint64_t>(c) << (8 * (name.length - 8));
  }
  name.length++;
}

constexpr packed_name pack(const char* text) {
  packed_name name{};
  for (const char* c = text; *c != 0; c++) {
    add_byte(name, static_cast<unsigned char>(*c));
  }
  return name;
}

// The bit that tells an ASCII letter's two cases apart, in every byte: without it a name is
// looked up by one road whatever its case, and a byte that only looks like a letter without it
// ('\x7F' for '_') is told by the comparison that keeps the bit wherever the name has no letter.
constexpr uint64_t WITHOUT_CASE = ~(0x20 * ONES);

// The high bit of each byte of word below limit (at most 0x80); a byte above one that is may
// be marked too.
constexpr uint64_t bytes_below(uint64_t word, unsigned char limit) {
  return (word - limit * ONES) & ~word & HIGHS;
}

// The high bit of the first byte of word that may end a field's name, and maybe of later ones:
// '<', ':', '>' and '8' are the bytes that are '>' with bits 1 and 2 set, so that one test finds
// them all. The byte found is looked at again: an '8' ends no name.
constexpr uint64_t name_end_bytes(uint64_t word) {
  return bytes_below((word | (0x06 * ONES)) ^ ('>' * ONES), 1);
}

inline uint64_t load_word(const unsigned char* bytes) {
  uint64_t word = 0;
  memcpy(&word, bytes, sizeof word);
  return word;  // little-endian, as the packed names are
}

// What of the sixteen bytes after a '<' a name of each length takes.
struct name_masks {
  uint64_t low;
  uint64_t high;
};

constexpr uint64_t first_bytes(size_t count) {
  return count >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * count)) - 1;
}

constexpr struct name_mask_table {
  name_masks lengths[MAX_NAME_LENGTH + 1];
  constexpr name_mask_table() : lengths{} {
    for (size_t length = 0; length <= MAX_NAME_LENGTH; length++) {
      lengths[length] = {first_bytes(length), length > 8 ? first_bytes(length - 8) : 0};
    }
  }
  constexpr const name_masks& operator[](size_t length) const { return lengths[length]; }
} NAME_MASKS;

// The name of length bytes at name, when sixteen bytes from it are there to be read.
inline packed_name pack_name(const unsigned char* name, size_t length) {
  if (length > MAX_NAME_LENGTH) {
    return {0, 0, length};
  }
  const name_masks& masks = NAME_MASKS[length];
  return {load_word(name) & masks.low, load_word(name + 8) & masks.high, length};
}

// Whether name is the word given in upper-case letters, in any case.
constexpr bool is_word(const packed_name& name, const packed_name& word) {
  return name.length == word.length && (name.low & WITHOUT_CASE) == word.low &&
         (name.high & WITHOUT_CASE) == word.high;
}

constexpr int FIELD_SLOTS = 64;

// A multiplier under which each name of FIELDS falls in a slot of its own (make_field_table
// holds it to that), so that a name is looked up by one comparison. The length is left out:
// the names' bytes tell them apart, and the comparison tells a name from one with NULs added.
constexpr size_t slot_of(uint64_t low, uint64_t high) {
  uint64_t mixed = (low ^ high) * 0xED2F89D94A2F20ABULL;
  return static_cast<size_t>(mixed >> 58);
}

// A field of FIELDS in the slot of its name: the name, what of its bits a name read must have
// as they are (all but the case of its letters), and where the value goes.
struct alignas(64) field_slot {  // a slot's place in the table is its number shifted
  uint64_t low;
  uint64_t high;
  uint64_t low_kept;
  uint64_t high_kept;
  size_t length;
  uint32_t bit;     // in adif_record::present; 0 in an empty slot
  uint16_t offset;  // in adif_record
  uint16_t plain;   // the longest value store_plain_value stores in it
  int8_t field;     // in FIELDS; -1 in an empty slot
};

constexpr uint64_t kept_bits(uint64_t word) {
  uint64_t kept = ~uint64_t{0};
  for (int i = 0; i < 8; i++) {
    auto byte = static_cast<unsigned char>(word >> (8 * i));
    if (byte >= 'A' && byte <= 'Z') {
      kept &= ~(uint64_t{0x20} << (8 * i));
    }
  }
  return kept;
}

// The slot after the table's: of no field, its value put where the record keeps those.
constexpr size_t NO_FIELD_SLOT = FIELD_SLOTS;

struct field_table {
  field_slot slots[FIELD_SLOTS + 1];
  bool each_alone;
};

constexpr field_table make_field_table() {
  field_table table{};
  table.each_alone = true;
  for (field_slot& slot : table.slots) {
    slot.length = SIZE_MAX;  // no name's
    slot.field = -1;
  }
  table.slots[NO_FIELD_SLOT].offset = offsetof(adif_record, unused);
  table.slots[NO_FIELD_SLOT].plain = 8;
  for (int i = 0; i < FIELD_COUNT; i++) {
    packed_name name = pack(FIELDS[i].name);
    uint64_t low_kept = kept_bits(name.low);
    uint64_t high_kept = kept_bits(name.high);
    // A name is looked for in the slot of its bytes without case, which is the slot of the
    // name in FIELDS only while that has no lower-case letter.
    table.each_alone = table.each_alone && (name.low & low_kept) == name.low &&
                       (name.high & high_kept) == name.high;
    size_t slot = slot_of(name.low & WITHOUT_CASE, name.high & WITHOUT_CASE);
    table.each_alone = table.each_alone && table.slots[slot].field < 0;
    table.slots[slot] = {name.low,
                         name.high,
                         low_kept,
                         high_kept,
                         name.length,
                         1U << i,
                         static_cast<uint16_t>(FIELDS[i].offset),
                         static_cast<uint16_t>(std::min<size_t>(FIELDS[i].capacity - 1, 8)),
                         static_cast<int8_t>(i)};
  }
  return table;
}

constexpr field_table FIELD_TABLE = make_field_table();
static_assert(FIELD_TABLE.each_alone, "a field's name shares its slot: change the multiplier");
constexpr packed_name END_OF_RECORD = pack("EOR");
constexpr packed_name END_OF_HEADER = pack("EOH");

// The slot of the field of name in FIELD_TABLE, NO_FIELD_SLOT's for a field of no use here.
// Without a branch: which fields a record gives, and in what order, changes from record to
// record, and a branch on it would go wrong on many. Inline: a packed name passed through
// memory costs more than the lookup.
inline __attribute__((always_inline)) const field_slot& field_slot_of(const packed_name& name) {
  size_t at = slot_of(name.low & WITHOUT_CASE, name.high & WITHOUT_CASE);
  const field_slot& slot = FIELD_TABLE.slots[at];
  uint64_t differ = (name.length ^ slot.length) | ((name.low & slot.low_kept) ^ slot.low) |
                    ((name.high & slot.high_kept) ^ slot.high);
  // A mask, not a choice: the compiler would make a choice a branch.
  size_t none = 0 - static_cast<size_t>(differ != 0);
  return FIELD_TABLE.slots[at ^ ((at ^ NO_FIELD_SLOT) & none)];
}

// The field's place in FIELDS, or -1 for a field of no use here (NO_FIELD_SLOT's).
inline int field_of(const packed_name& name) {
  return field_slot_of(name).field;
}

}  // namespace adif_fields
