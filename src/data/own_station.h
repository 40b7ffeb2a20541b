// The own station's data for an award application, kept in OMAT.TXT: keyword lines in the
// style of the certificate file ("Tunnus: OH2ABC"). The file is the user's: what the program
// does not edit in it is written back as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "data/certificates.h"

constexpr int OWN_TEXT_CAPACITY = 64;  // what the line editor can give, and its 0
// The logs' line may be longer than the line editor gives: an editor wrote it.
constexpr int OWN_LOGS_CAPACITY = 256;
// What is kept of OMAT.TXT to write it back; a longer file is not rewritten.
constexpr int OWN_FILE_MAX = 8192;
// The most that a rewritten OMAT.TXT can hold: the file kept and a new line of each keyword.
constexpr size_t OWN_TEXT_MAX =
    OWN_FILE_MAX + 5 * (20 + 3 * OWN_TEXT_CAPACITY + 2) + (20 + 3 * OWN_LOGS_CAPACITY + 2);
// The most logs that the logs' line names; the start-up tells those it leaves out.
constexpr int OWN_LOGS_MAX = 32;
constexpr int OWN_CALL_MAX = 15;

enum own_keyword_index {
  OWN_CALL = 0,
  OWN_NAME = 1,
  OWN_ADDRESS = 2,
  OWN_POST_OFFICE = 3,
  OWN_MUNICIPALITY = 4,
  OWN_LOGS = 5,  // the station's logs, read when the program is started without any
  OWN_KEYWORD_COUNT = 6,
};

// The keywords of OMAT.TXT, in the order the file and the form give them; ended by null.
extern const char own_keywords[OWN_KEYWORD_COUNT + 1][KEYWORD_CAPACITY];

// How the file was written, so that a value the program writes into it is written alike. A file
// of ASCII alone tells nothing: it is written as the terminal's text is.
enum class own_encoding : uint8_t { ascii, cp437, utf8 };

// What the bytes of one line are: ASCII alone, UTF-8, code page 437 as DOS wrote it, or
// neither (letters of Latin-1 or Windows-1252, which would show as code page 437 signs).
enum class line_codeset : uint8_t { ascii, utf8, cp437, neither };

// Where the line of a keyword lies in the file kept.
struct own_line {
  int start;   // -1 when the file has no line of that keyword
  int length;  // without its line end
  int end;     // where the next line starts
};

struct own_station {
  // Tunnus (in upper case), Nimi, Osoite, Postitoimipaikka as code page 437 text, the first
  // OWN_TEXT_CAPACITY - 1 bytes of a longer value; empty when not given.
  char texts[OWN_MUNICIPALITY][OWN_TEXT_CAPACITY];
  int municipality;  // the own municipality's number, -1 when not given
  // Lokit: the logs as code page 437 text, as the form shows and edits them, and as the
  // file's bytes (UTF-8 or code page 437, as written there): the paths that are opened.
  char logs[OWN_LOGS_CAPACITY];
  char log_paths[OWN_LOGS_CAPACITY];
  // The file as it was read.
  char file[OWN_FILE_MAX];
  int file_length;
  bool too_long;  // the file holds more than OWN_FILE_MAX bytes
  own_encoding encoding;
  int unreadable_line;                // the first line in line_codeset::neither (from 1), or 0
  char line_end[3];                   // the file's first line end: CR LF, LF or CR
  own_line lines[OWN_KEYWORD_COUNT];  // the last line of each keyword, which gives its value
};

// An empty station: no file, nothing given.
void clear_own_station(own_station& station);

// Fills station from an OMAT.TXT stream (code page 437 or UTF-8); a keyword the file lacks
// stays empty. A "Kunta" that is no number of one to three digits is not given.
void load_own_station(own_station& station, FILE* in);

// The same from the bytes of a file.
void load_own_station_bytes(own_station& station, const char* bytes, size_t length);

// The keyword of a line of OMAT.TXT, or -1 for a line of the user's own: a keyword counts as a
// whole word at the line's start (blanks before it allowed), followed by ':', a blank or the
// end, so that "Nimimerkki" or "Kuntaliitos" is no "Nimi" or "Kunta". For a keyword's line,
// line is left holding its value, without the ':' and the blanks around it.
int own_keyword_of(char* line);

// Which codeset the bytes of a line are in. Bytes that are no UTF-8 are taken as code page
// 437 unless a Latin-1 letter (0xC0 to 0xFF) stands beside an ASCII letter and no Finnish
// letter of code page 437 (\x84 \x94 \x86 \x8E \x99 \x8F) is there. With may_be_cut, an
// unfinished UTF-8 character at the very end (where the line was cut) is no fault.
line_codeset codeset_of_line(const char* bytes, size_t length, bool may_be_cut);

// Whether changed gives any value other than station's.
bool own_station_changed(const own_station& station, const own_station& changed);

// Which values changed gives other than station's: the bit 1 << keyword of each.
unsigned own_changed_values(const own_station& station, const own_station& changed);
constexpr unsigned OWN_ALL_VALUES = (1u << OWN_KEYWORD_COUNT) - 1;

// Gives target the values of source that the bits of values name (as own_changed_values).
void take_own_values(own_station& target, const own_station& source, unsigned values);

// The text of OMAT.TXT with the values of changed, for the file that station was read from:
// its lines as they were but those of the values changed, which are written in the file's
// encoding and line ends, and a line for each value given that the file lacks, after the
// keyword before it. Without a file, a line of each keyword (the logs' only where given) in
// code page 437 with CR LF. A file of
// ASCII alone is written in plain (the terminal's codeset: UTF-8 without a byte-order mark, or
// code page 437). Writes at most capacity bytes and returns how many.
size_t own_station_text(const own_station& station, const own_station& changed, char* out,
                        size_t capacity, own_encoding plain = own_encoding::cp437);

// The paths of the logs that Lokit names, separated by ';', blanks around each left out: in
// paths, at most OWN_LOGS_MAX of them. Returns how many.
int own_log_paths(const own_station& station, char (*paths)[OWN_LOGS_CAPACITY], int most);

// The number that a "Kunta" gives: one to three digits, spaces before them allowed and a space
// and anything (the name) after them; -1 for anything else.
int own_municipality_number(const char* text);

// Whether text looks like a call: letters, digits and '/', at least one letter and one digit,
// at most OWN_CALL_MAX characters.
bool looks_like_call(const char* text);
