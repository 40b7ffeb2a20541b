#include "support.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "data/certificates.h"
#include "data/register.h"
#include "text/cp437.h"

FILE* stream_of(const std::string& bytes) {
  FILE* stream = tmpfile();
  fwrite(bytes.data(), 1, bytes.size(), stream);
  rewind(stream);
  return stream;
}

std::string written_by(const std::function<void(FILE*)>& write) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buffer, &size);
  write(out);
  fclose(out);
  std::string result(buffer, size);
  free(buffer);
  return result;
}

void load_register(const std::string& bytes) {
  memset(municipalities, 0, sizeof municipalities);
  FILE* in = stream_of(bytes);
  load_municipalities(in);
  fclose(in);
}

int load_certificate_text(const std::string& bytes) {
  memset(certificates, 0, sizeof certificates);
  FILE* in = stream_of(bytes);
  int result = load_certificates(in);
  fclose(in);
  return result;
}

std::string file_contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

std::string cp437_from_utf8(const std::string& utf8) {
  std::string text;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      text += static_cast<char>(lead);
      i++;
      continue;
    }
    int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    uint32_t code_point = lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < utf8.size(); k++) {
      code_point = (code_point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    text += cp437_from_unicode(code_point);
    i += length;
  }
  return text;
}
