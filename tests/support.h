// Helpers shared by the tests: in-memory streams and the loaded data.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// A readable binary stream holding bytes; the caller closes it.
FILE* stream_of(const std::string& bytes);

// Everything that write puts into a memory stream.
std::string written_by(const std::function<void(FILE*)>& write);

// Loads a register from bytes (zeroing the previous one first).
void load_register(const std::string& bytes);

// Loads certificates from bytes after zeroing the records.
int load_certificate_text(const std::string& bytes);

// The whole content of a file; empty when it cannot be read.
std::string file_contents(const std::string& path);

// UTF-8 text as code page 437 bytes (ASCII stays as it is).
std::string cp437_from_utf8(const std::string& utf8);

// n copies of a byte.
inline std::string repeat(char c, int n) {
  return std::string(n > 0 ? n : 0, c);
}
