/*
 * Reads the text file of the user's own station details into an own_station and produces its new
 * text when values change. Loading keeps the file's bytes and, for each keyword found, its value
 * and the position of its line. Callers then compare two stations, copy chosen values between
 * them, or have own_station_text build the new file. That function copies the kept bytes and
 * rewrites only the lines whose value differs, so the user's own lines and their order survive. It
 * therefore needs the station whose positions belong to the kept bytes, with the new values in a
 * second one.
 */
#include "data/own_station.h"

#include <cstring>

#include "data/certificates.h"
#include "data/line_reader.h"
#include "text/ascii.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace {

// A line of the file as code page 437 text, cut where the values are cut.
const int OWN_LINE_MAX = 2 * OWN_LOGS_CAPACITY;

bool is_ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The length of the line end at bytes[at]: CR LF, LF CR, LF or CR, as the line reader takes
// them; 0 for none.
int line_end_at(const char* bytes, int length, int at) {
  // Reads bytes[at] unchecked, so at must be below length. Two equal bytes are two line ends: LF
  // LF gives 1 here and 1 again at the next byte, which leaves an empty line between them.
  if (bytes[at] != '\r' && bytes[at] != '\n') {
    return 0;
  }
  bool pair = at + 1 < length && (bytes[at + 1] == '\r' || bytes[at + 1] == '\n') &&
              bytes[at + 1] != bytes[at];
  return pair ? 2 : 1;
}

// One line's keyword and value: the value goes to station.
int read_own_line(own_station& station, const char* bytes, int length, bool* utf8) {
  char raw[OWN_LINE_MAX + 1];
  // A longer line is cut here, and the cut may fall inside a UTF-8 character. That is why kept <
  // length is passed on to the UTF-8 check below.
  int kept = length < OWN_LINE_MAX ? length : OWN_LINE_MAX;
  memcpy(raw, bytes, static_cast<size_t>(kept));
  raw[kept] = 0;
  char line[OWN_LINE_MAX + 1];
  if (is_utf8_beyond_ascii(raw, static_cast<size_t>(kept), kept < length)) {
    *utf8 = true;
    size_t used = cp437_from_utf8(raw, static_cast<size_t>(kept), line, OWN_LINE_MAX);
    line[used] = 0;
  } else {
    memcpy(line, raw, static_cast<size_t>(kept) + 1);
  }
  // From here on line holds only the value, since the call removes the keyword and its separator
  // in place.
  int keyword = own_keyword_of(line);
  if (keyword == OWN_MUNICIPALITY) {
    station.municipality = own_municipality_number(line);
  } else if (keyword == OWN_LOGS) {
    // The log list is kept twice: logs as code page 437 text like the other values, log_paths with
    // the bytes as they stand in the file, from which own_log_paths takes the paths.
    copy_bounded(station.logs, sizeof station.logs, line);
    own_keyword_of(raw);  // the keyword is ASCII in either codeset
    copy_bounded(station.log_paths, sizeof station.log_paths, raw);
  } else if (keyword >= 0) {
    copy_bounded(station.texts[keyword], OWN_TEXT_CAPACITY, line);
    if (keyword == OWN_CALL) {
      for (char* c = station.texts[keyword]; *c != 0; c++) {
        *c = ascii_upper(*c);
      }
    }
  }
  return keyword;
}

// A value of changed as the file writes it.
void value_of(const own_station& changed, int keyword, char* value, size_t capacity) {
  if (keyword == OWN_MUNICIPALITY) {
    // No municipality (-1) gives an empty value, which own_station_text does not insert as a new
    // line. Number 5 gives "005", which own_municipality_number reads back as 5.
    value[0] = 0;
    if (changed.municipality >= 0) {
      snprintf(value, capacity, "%03d", changed.municipality);
    }
  } else if (keyword == OWN_LOGS) {
    copy_bounded(value, capacity, changed.logs);
  } else {
    copy_bounded(value, capacity, changed.texts[keyword]);
  }
}

// Compares the values read, not the text of the lines: "206 Helsinki" and "206" are the same
// municipality, so such a line is left as the user wrote it.
bool value_changed(const own_station& station, const own_station& changed, int keyword) {
  if (keyword == OWN_MUNICIPALITY) {
    return station.municipality != changed.municipality;
  }
  if (keyword == OWN_LOGS) {
    return strcmp(station.logs, changed.logs) != 0;
  }
  return strcmp(station.texts[keyword], changed.texts[keyword]) != 0;
}

struct text_out {
  char* out;
  size_t capacity;
  size_t used;
};

// Bytes that do not fit are dropped, so used never passes capacity. No terminating 0 is written;
// the text's length is used alone.
void put(text_out& text, const char* bytes, size_t length) {
  size_t room = text.capacity - text.used;
  size_t n = length < room ? length : room;
  memcpy(text.out + text.used, bytes, n);
  text.used += n;
}

// "Keyword: value" and the line end, in the encoding the file is written in.
void put_line(text_out& text, const own_station& station, bool utf8, const own_station& changed,
              int keyword, bool with_end = true) {
  char value[OWN_LOGS_CAPACITY];
  value_of(changed, keyword, value, sizeof value);
  put(text, own_keywords[keyword], strlen(own_keywords[keyword]));
  put(text, ": ", 2);
  for (const char* c = value; *c != 0; c++) {
    auto byte = static_cast<unsigned char>(*c);
    if (utf8 && byte >= 0x80) {
      // Code page 437 byte 0x84 (ä) becomes U+00E4 and is written as the two bytes C3 A4. The
      // encoding call is an argument, so encoded is filled before put copies from it.
      char encoded[4];
      put(text, encoded, utf8_encode(cp437_unicode[byte], encoded));
    } else {
      put(text, c, 1);
    }
  }
  if (with_end) {
    put(text, station.line_end, strlen(station.line_end));
  }
}

// The letters of Finnish and Swedish names in code page 437: a line that holds one is DOS text.
bool is_cp437_finnish_letter(unsigned char byte) {
  return byte == 0x84 || byte == 0x94 || byte == 0x86 || byte == 0x8E || byte == 0x99 ||
         byte == 0x8F;
}

// The letters of Latin-1 (and Windows-1252 there): as code page 437 they are box lines, Greek
// letters and signs, which stand beside no letter of a name.
bool is_latin1_letter(unsigned char byte) {
  return byte >= 0xC0 && byte != 0xD7 && byte != 0xF7;
}

}  // namespace

// The index in this table is the keyword's number everywhere: it selects the entry of texts and
// lines and the bit of a changed-values mask, so the order must match the OWN_ constants. It also
// decides where a missing line is inserted. The empty entry ends the search.
const char own_keywords[OWN_KEYWORD_COUNT + 1][KEYWORD_CAPACITY] = {
    "Tunnus", "Nimi", "Osoite", "Postitoimipaikka", "Kunta", "Lokit", "",
};

// Changes line in place: "  kunta : 206 " becomes "206" and gives OWN_MUNICIPALITY. Without a
// match only the leading blanks are gone and the result is -1.
int own_keyword_of(char* line) {
  trim_left(line);
  for (int index = 0; own_keywords[index][0] != 0; index++) {
    if (!starts_with_ignoring_ascii_case(line, own_keywords[index])) {
      continue;
    }
    size_t length = strlen(own_keywords[index]);
    char after = line[length];
    if (after != 0 && after != ':' && after != ' ' && after != '\t') {
      continue;  // a longer word: the user's own line
    }
    remove_prefix(line, length);
    trim_left(line);
    // One colon is removed at most; a second one belongs to the value.
    if (line[0] == ':') {
      remove_prefix(line, 1);
      trim_left(line);
    }
    trim_right(line);
    return index;
  }
  return -1;
}

line_codeset codeset_of_line(const char* bytes, size_t length, bool may_be_cut) {
  bool eight_bit = false;
  for (size_t i = 0; i < length && !eight_bit; i++) {
    eight_bit = static_cast<unsigned char>(bytes[i]) >= 0x80;
  }
  if (!eight_bit) {
    return line_codeset::ascii;
  }
  if (is_utf8_beyond_ascii(bytes, length, may_be_cut)) {
    return line_codeset::utf8;
  }
  // Only noted, not returned at once: a code page 437 letter later in the line still makes it
  // cp437. "J", 0xE4, "rvi" ends as neither, while a byte of 0xC0 or more with no ASCII letter
  // beside it leaves the line cp437.
  bool latin1_in_a_word = false;
  for (size_t i = 0; i < length; i++) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (is_cp437_finnish_letter(byte)) {
      return line_codeset::cp437;
    }
    bool letter_beside = (i > 0 && is_ascii_letter(bytes[i - 1])) ||
                         (i + 1 < length && is_ascii_letter(bytes[i + 1]));
    latin1_in_a_word = latin1_in_a_word || (is_latin1_letter(byte) && letter_beside);
  }
  return latin1_in_a_word ? line_codeset::neither : line_codeset::cp437;
}

int own_municipality_number(const char* text) {
  while (*text == ' ') {
    text++;
  }
  size_t digits = 0;
  int number = saturating_decimal(text, strlen(text), 999, &digits);
  // "206 Helsinki", as a hand may write it, is the number 206.
  char after = text[digits];
  // "0206" and "20a" give -1, as do an empty text and a bare name.
  return digits >= 1 && digits <= 3 && (after == 0 || after == ' ') ? number : -1;
}

// At least one letter and one digit are needed, and a slash counts as neither: "/P" fails for want
// of a digit, and so does an empty text.
bool looks_like_call(const char* text) {
  bool letter = false;
  bool digit = false;
  size_t length = 0;
  for (; text[length] != 0; length++) {
    char c = text[length];
    letter = letter || is_ascii_letter(c);
    digit = digit || is_ascii_digit(c);
    if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '/') {
      return false;
    }
  }
  return letter && digit && length <= OWN_CALL_MAX;
}

void clear_own_station(own_station& station) {
  station = own_station{};
  // -1 marks what is absent, because 0 would pass as a municipality number and, for the lines
  // below, is the position of a file's first byte.
  station.municipality = -1;
  copy_bounded(station.line_end, sizeof station.line_end, "\r\n");
  for (own_line& line : station.lines) {
    line.start = -1;
  }
}

void load_own_station_bytes(own_station& station, const char* bytes, size_t length) {
  // This empties station.file too, so bytes must not point into the station being loaded.
  clear_own_station(station);
  station.too_long = length > OWN_FILE_MAX;
  station.file_length = static_cast<int>(station.too_long ? OWN_FILE_MAX : length);
  memcpy(station.file, bytes, static_cast<size_t>(station.file_length));
  const char* file = station.file;
  int size = station.file_length;
  bool utf8 = false;
  bool eight_bit = false;
  int at = 0;
  if (size >= 3 && memcmp(file, UTF8_BYTE_ORDER_MARK, 3) == 0) {
    utf8 = true;
    at = 3;
  }
  bool end_known = false;
  for (int line_number = 1; at < size; line_number++) {
    int start = at;
    while (at < size && line_end_at(file, size, at) == 0) {
      at++;
    }
    int line_length = at - start;
    int end_length = at < size ? line_end_at(file, size, at) : 0;
    // The first line end found sets the one used for lines written later; a file without any keeps
    // CR LF.
    if (end_length > 0 && !end_known) {
      memcpy(station.line_end, file + at, static_cast<size_t>(end_length));
      station.line_end[end_length] = 0;
      end_known = true;
    }
    at += end_length;
    // at is already past the line end, so at == size holds only for the last line, the one place
    // where cutting a long file can split a character.
    line_codeset codeset = codeset_of_line(file + start, static_cast<size_t>(line_length),
                                           station.too_long && at == size);
    eight_bit = eight_bit || codeset != line_codeset::ascii;
    utf8 = utf8 || codeset == line_codeset::utf8;
    if (codeset == line_codeset::neither && station.unreadable_line == 0) {
      station.unreadable_line = line_number;
    }
    int keyword = read_own_line(station, file + start, line_length, &utf8);
    // When a keyword is repeated, the last line wins for both value and position, so a change is
    // written to the line the value came from.
    if (keyword >= 0) {
      station.lines[keyword] = own_line{start, line_length, at};
    }
  }
  // One UTF-8 line or a byte-order mark makes the whole file UTF-8, whatever the other lines hold.
  station.encoding = utf8        ? own_encoding::utf8
                     : eight_bit ? own_encoding::cp437
                                 : own_encoding::ascii;
}

void load_own_station(own_station& station, FILE* in) {
  // Room for one byte more than is kept, to know a file that is longer.
  static_assert(OWN_FILE_MAX < 65536, "read on the stack");
  char bytes[OWN_FILE_MAX + 1];
  // A read error gives a short count and is taken as the end of the file.
  size_t length = fread(bytes, 1, sizeof bytes, in);
  load_own_station_bytes(station, bytes, length);
}

bool own_station_changed(const own_station& station, const own_station& changed) {
  return own_changed_values(station, changed) != 0;
}

// Bit n stands for keyword n: changes to "Nimi" (1) and "Osoite" (2) give 2 + 4 = 6. The mask is
// what take_own_values expects.
unsigned own_changed_values(const own_station& station, const own_station& changed) {
  unsigned values = 0;
  for (int keyword = 0; keyword < OWN_KEYWORD_COUNT; keyword++) {
    if (value_changed(station, changed, keyword)) {
      values |= 1u << keyword;
    }
  }
  return values;
}

// Only values are copied. The target keeps its own file bytes, line positions and encoding, so it
// still describes the file it was loaded from.
void take_own_values(own_station& target, const own_station& source, unsigned values) {
  for (int keyword = 0; keyword < OWN_KEYWORD_COUNT; keyword++) {
    if ((values & (1u << keyword)) == 0) {
      continue;
    }
    if (keyword == OWN_MUNICIPALITY) {
      target.municipality = source.municipality;
    } else if (keyword == OWN_LOGS) {
      copy_bounded(target.logs, sizeof target.logs, source.logs);
      copy_bounded(target.log_paths, sizeof target.log_paths, source.log_paths);
    } else {
      copy_bounded(target.texts[keyword], OWN_TEXT_CAPACITY, source.texts[keyword]);
    }
  }
}

size_t own_station_text(const own_station& station, const own_station& changed, char* out,
                        size_t capacity, own_encoding plain) {
  text_out text{out, capacity, 0};
  // A file of ASCII alone tells nothing of its editor; one made new is the program's own, in
  // code page 437 as all its files.
  own_encoding written = station.file_length == 0                  ? own_encoding::cp437
                         : station.encoding == own_encoding::ascii ? plain
                                                                   : station.encoding;
  bool utf8 = written == own_encoding::utf8;
  if (station.file_length == 0) {
    // A new file gets a line for each keyword, even with an empty value, except the logs, which
    // are left out when empty.
    for (int keyword = 0; keyword < OWN_KEYWORD_COUNT; keyword++) {
      if (keyword != OWN_LOGS || changed.logs[0] != 0) {
        put_line(text, station, utf8, changed, keyword);
      }
    }
    return text.used;
  }
  // Where each value that the file lacks goes: after the line of the keyword before it, or
  // at the start (after a byte-order mark).
  int insert_at[OWN_KEYWORD_COUNT];
  int first = memcmp(station.file, UTF8_BYTE_ORDER_MARK, 3) == 0 ? 3 : 0;
  // With "Tunnus" on bytes 0 to 11, line end included, and no "Nimi" line, after is 11 when "Nimi"
  // is reached, so a name given is inserted at 11. An empty value is not inserted.
  for (int keyword = 0, after = first; keyword < OWN_KEYWORD_COUNT; keyword++) {
    const own_line& line = station.lines[keyword];
    char value[OWN_LOGS_CAPACITY];
    value_of(changed, keyword, value, sizeof value);
    insert_at[keyword] = line.start < 0 && value[0] != 0 ? after : -1;
    after = line.start >= 0 ? line.end : after;
  }
  // File bytes before at have been copied or replaced already.
  int at = 0;
  // The end of the file counts as a position too, for values that go after its last line.
  for (int position = 0; position <= station.file_length; position++) {
    // Insertions come before replacements because one line's end is the next one's start. After a
    // replacement at would lie beyond position, and position - at would be negative.
    for (int keyword = 0; keyword < OWN_KEYWORD_COUNT; keyword++) {
      if (insert_at[keyword] != position) {
        continue;
      }
      put(text, station.file + at, static_cast<size_t>(position - at));
      at = position;
      // The last line may have had no line end.
      if (position > first && line_end_at(station.file, station.file_length, position - 1) == 0) {
        put(text, station.line_end, strlen(station.line_end));
      }
      put_line(text, station, utf8, changed, keyword);
    }
    for (int keyword = 0; keyword < OWN_KEYWORD_COUNT; keyword++) {
      const own_line& line = station.lines[keyword];
      if (line.start != position || !value_changed(station, changed, keyword)) {
        continue;
      }
      put(text, station.file + at, static_cast<size_t>(position - at));
      // A changed last line without a line end gets none either.
      put_line(text, station, utf8, changed, keyword, line.end > line.start + line.length);
      at = line.end;
    }
  }
  put(text, station.file + at, static_cast<size_t>(station.file_length - at));
  return text.used;
}

// Splits at semicolons, trims each part and skips empty ones: "a.log; ;b.log" gives two paths.
// Parts beyond most are left out.
int own_log_paths(const own_station& station, char (*paths)[OWN_LOGS_CAPACITY], int most) {
  int count = 0;
  for (const char* at = station.log_paths; *at != 0 && count < most;) {
    const char* end = strchr(at, ';');
    size_t length = end == nullptr ? strlen(at) : static_cast<size_t>(end - at);
    char path[OWN_LOGS_CAPACITY];
    memcpy(path, at, length);
    path[length] = 0;
    trim_left(path);
    trim_right(path);
    if (path[0] != 0) {
      copy_bounded(paths[count++], OWN_LOGS_CAPACITY, path);
    }
    // The semicolon is stepped over only where there is one, so that at stops on the terminating
    // 0.
    at += length + (end == nullptr ? 0 : 1);
  }
  return count;
}
