#include "support.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "data/certificates.h"
#include "data/register.h"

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
