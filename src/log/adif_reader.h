// The station's log in ADIF's ADI form: a stream of <NAME:LENGTH>data fields, records ended
// by <EOR>, after an optional header ended by <EOH>. The reader streams: it holds one buffer
// of the file and the fields of one record, whatever the size of the log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

// Room for the longest value of each field that means something here, and one byte more, so
// that a value too long to be valid stays recognisably too long once cut.
constexpr int ADIF_CALL_CAPACITY = 24;
constexpr int ADIF_SHORT_CAPACITY = 16;
constexpr int ADIF_NUMBER_CAPACITY = 8;
constexpr int ADIF_QTH_CAPACITY = 48;
constexpr int ADIF_ADDRESS_CAPACITY = 64;

// The fields of one record that the counting uses, as text. A field the record lacks, or gives
// with no data, is empty. Text fields (calls, QTH) are code page 437, whether the log was
// written in UTF-8 or in Latin-1; the others are as the log gives them, spaces trimmed.
struct adif_record {
  char call[ADIF_CALL_CAPACITY];
  char qso_date[ADIF_NUMBER_CAPACITY + 1];  // YYYYMMDD
  char band[ADIF_SHORT_CAPACITY];
  char freq[ADIF_SHORT_CAPACITY];  // MHz
  char mode[ADIF_SHORT_CAPACITY];
  char dxcc[ADIF_NUMBER_CAPACITY];
  char state[ADIF_NUMBER_CAPACITY];
  char time_on[ADIF_NUMBER_CAPACITY];  // HHMM or HHMMSS
  char qth[ADIF_QTH_CAPACITY];
  char qth_intl[ADIF_QTH_CAPACITY];  // the QTH in letters beyond ASCII, as some loggers write it
  char prop_mode[ADIF_SHORT_CAPACITY];
  char qsl_rcvd[ADIF_NUMBER_CAPACITY];
  char lotw_qsl_rcvd[ADIF_NUMBER_CAPACITY];
  // The dates a card or a LoTW match was received, which some loggers give without a status.
  char qsl_rcvd_date[ADIF_NUMBER_CAPACITY + 1];
  char lotw_rcvd_date[ADIF_NUMBER_CAPACITY + 1];
  // Whether the station's own card went out (QSL_SENT, its date QSL_SDATE) and its contact
  // went to LoTW (LOTW_QSL_SENT).
  char qsl_sent[ADIF_NUMBER_CAPACITY];
  char qsl_sent_date[ADIF_NUMBER_CAPACITY + 1];
  char lotw_qsl_sent[ADIF_NUMBER_CAPACITY];
  char my_dxcc[ADIF_NUMBER_CAPACITY];
  char my_state[ADIF_NUMBER_CAPACITY];
  char station_callsign[ADIF_CALL_CAPACITY];
  char operator_call[ADIF_CALL_CAPACITY];
  char gridsquare[ADIF_SHORT_CAPACITY];
  // The other station's operator and postal address, which tell the user where a contact
  // without municipality was made from (an address of several lines holds control bytes, and
  // is none).
  char name[ADIF_QTH_CAPACITY];
  char address[ADIF_ADDRESS_CAPACITY];
  // Which of the fields above the record gives, by their order in the reader's field table;
  // a value holding a control byte is no value, and its field is left empty.
  uint32_t present;
  // The call or the date held a control byte: the record is broken.
  bool invalid_key;
  // Where the reader puts the values of fields of no use here, so that they take the same road
  // as the others.
  char unused[ADIF_SHORT_CAPACITY];
};

constexpr size_t ADIF_BUFFER_SIZE = 1 << 16;
// What a reader of a part of a log uses of its buffer: several are at work at once.
constexpr size_t ADIF_PART_BUFFER_SIZE = 1 << 14;

// A log that several readers can read at once, each at its own place: a regular file's bytes
// read at an offset, so that a long log is read in parts side by side.
class log_bytes {
 public:
  // Reads up to size bytes from offset into into; 0 at the end or on a read error (the reader
  // knows the log's size, and tells a 0 before it from the end). Safe to call from several
  // threads at once.
  virtual size_t read_at(long long offset, unsigned char* into, size_t size) const = 0;

 protected:
  ~log_bytes() = default;
};

struct adif_reader {
  FILE* in;
  const log_bytes* bytes;  // where the reader reads, when not from in
  std::unique_ptr<unsigned char[]> storage;
  unsigned char* buffer;  // capacity bytes of storage
  size_t capacity;
  size_t begin;             // the next unread byte
  size_t end;               // past the last byte read from the file
  long long buffer_offset;  // where in the file buffer[0] is
  long long file_size;      // -1 when not known
  bool file_ended;
  // The file ended before the size it had at the start, or a read failed: the records after
  // that place are not read, and their end is no end of the log.
  bool read_failed;
  bool in_header;
  bool header_ended;  // an <EOH> was read
  bool is_adx;        // the file is ADIF's XML form, which this reader does not read
  // The place right after the first <EOH>, once header_ended: what a file's header is.
  long long header_end;
  // Records given up: one with a broken field tag, a call or a date that is no text, one
  // that a second CALL or QSO_DATE shows to have lost its <EOR>, or one that the file ends in
  // before its <EOR>.
  int broken_records;
  int record_number;  // of the last record returned, counting the broken ones, from 1
  // Past this place the reader gives up on tags that make no record (empty records, tags of no
  // use), as at the end of the file, and tells so in gave_up: a reader of one part of a log
  // that began inside a value of many <EOR>s would read on to that value's end.
  long long give_up_after;
  bool gave_up;
};

// Starts reading a log; the reader keeps no other resource than the stream it is given.
void adif_start(adif_reader& reader, FILE* in);

// Goes on reading a started log through bytes (the same file), no longer from its stream.
void adif_read_through(adif_reader& reader, const log_bytes& bytes);

// Starts reading the log again from its beginning, as adif_start did, where the reader now
// reads (a reader that adif_read_through turned reads through those bytes).
void adif_restart(adif_reader& reader);

// Starts reading a log of file_size bytes at offset, a place between two records, with a
// buffer of ADIF_PART_BUFFER_SIZE bytes.
void adif_start_within(adif_reader& reader, const log_bytes& bytes, long long file_size,
                       long long offset);

// Where in the file the reader is: the place of the next unread byte.
inline long long adif_position(const adif_reader& reader) {
  return reader.buffer_offset + static_cast<long long>(reader.begin);
}

// The place right after the first <EOR> (of any case) that begins at from or after and before
// `before`, or -1 when none does: where a record may begin. Whether one does is for the
// reading to show.
long long adif_after_end_of_record(const log_bytes& bytes, long long from, long long before,
                                   long long file_size);

enum class adif_item {
  record,  // a complete record
  broken,  // a broken record: what was read of it is in the record (its call, if any)
  end,     // the log has no further record
};

// Reads the next record into record.
adif_item adif_read(adif_reader& reader, adif_record& record);

// Reads the next complete, unbroken record into record, passing over broken ones; false once
// the log has no further one.
bool adif_next(adif_reader& reader, adif_record& record);
