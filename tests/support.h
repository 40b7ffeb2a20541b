// Helpers shared by the tests: in-memory streams and the loaded data.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "data/certificates.h"
#include "data/register.h"

// The menu's prompt, and the wait for a key, as the program writes them on a UTF-8 terminal.
inline const std::string MENU_PROMPT = "Valinta: ";
inline const std::string KEY_WAIT_UTF8 = "N\xC3\xA4pp\xC3\xA4\xC3\xA4 jotain ...";

// The register of the log tests: two districts and Åland; a former municipality, a chain to
// it, one that leads nowhere, a former name that a current one also has, and two current
// municipalities of one name.
inline constexpr char LOG_TEST_REGISTER[] =
    "005Geta\r\n"
    "101Aura\r\n"
    "150>189Vanha\r\n"
    "160>150Vanhin\r\n"
    "170>Kadonnut\r\n"
    "180>206Turku\r\n"
    "189Turku\r\n"
    "206Helsinki\r\n"
    "210H\x84meenlinna\r\n"
    "341Tampere\r\n"
    "342Tampere\r\n";

// A readable binary stream holding bytes; the caller closes it.
FILE* stream_of(const std::string& bytes);

// Everything a stream open for reading and writing holds, read from its start.
std::string contents_of(FILE* stream);

// Everything that write puts into a stream.
std::string written_by(const std::function<void(FILE*)>& write);

// A register read from bytes into a fresh structure.
municipality_register register_of(const std::string& bytes);

// Certificates read from bytes into a fresh structure, against a register's district counts;
// *result, when given, gets what the loader returned.
certificate_set certificates_of(const std::string& bytes, const municipality_register& registry,
                                int* result = nullptr);

// The three reports of one run on these data files, chosen in the order K, E, T.
struct three_reports {
  std::string list;
  std::string former;
  std::string requirements;
};
three_reports reports_of(const municipality_register& registry, const certificate_set& set);
three_reports reports_of(const std::string& ohcs, const std::string& ohcas);

// Writes a file of these bytes (a test's own, in its own directory).
void put_file(const std::string& path, const std::string& bytes);

// How many times part stands in text, overlapping ones too.
int occurrences(const std::string& text, const std::string& part);

// The whole content of a file; empty when it cannot be read.
std::string file_contents(const std::string& path);

// Every entry below a directory, at any depth, by its path from there, sorted.
std::vector<std::string> entries_below(const std::string& directory);

// UTF-8 text as code page 437 bytes (ASCII stays as it is).
std::string cp437_of_utf8(const std::string& utf8);

// n copies of a byte.
inline std::string repeat(char c, int n) {
  return std::string(n > 0 ? n : 0, c);
}

// n copies of a text.
inline std::string repeat(const std::string& text, int n) {
  std::string copies;
  for (int i = 0; i < n; i++) {
    copies += text;
  }
  return copies;
}

// Every name of the register's entries (current and former) and both names of each
// municipality whose Swedish name differs: the names a QTH may give.
std::vector<std::string> names_of_register(const municipality_register& registry);
