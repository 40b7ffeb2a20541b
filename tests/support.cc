/*
 * Lets tests give strings to loaders and report printers that work on FILE streams, and get
 * strings or loaded structures back. Input passes through stream_of and printed output through
 * written_by, both by way of temporary files. The register must be loaded first, since the
 * certificates are loaded against it; reports_of chains the two and prints from them. The other
 * helpers move files in and out of strings, convert text and collect names.
 */
#include "support.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/swedish_names.h"
#include "report/former_list.h"
#include "report/municipality_list.h"
#include "report/requirements.h"
#include "text/cp437.h"

// The caller owns the stream and closes it. Without the rewind a reader would start at the end and
// find nothing.
FILE* stream_of(const std::string& bytes) {
  FILE* stream = tmpfile();
  fwrite(bytes.data(), 1, bytes.size(), stream);
  rewind(stream);
  return stream;
}

std::string contents_of(FILE* stream) {
  // A stream just written must be flushed or repositioned before it is read. It is left open, at
  // its end, for the caller to close.
  fflush(stream);
  rewind(stream);
  std::string bytes;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, stream)) > 0) {
    bytes.append(chunk, n);
  }
  return bytes;
}

std::string written_by(const std::function<void(FILE*)>& write) {
  FILE* out = tmpfile();
  write(out);
  std::string result = contents_of(out);
  fclose(out);
  return result;
}

municipality_register register_of(const std::string& bytes) {
  municipality_register registry{};
  FILE* in = stream_of(bytes);
  load_municipalities(registry, in);
  fclose(in);
  return registry;
}

certificate_set certificates_of(const std::string& bytes, const municipality_register& registry,
                                int* result) {
  certificate_set set{};
  FILE* in = stream_of(bytes);
  int loaded = load_certificates(set, registry, in);
  fclose(in);
  if (result != nullptr) {
    *result = loaded;
  }
  return set;
}

three_reports reports_of(const municipality_register& registry, const certificate_set& set) {
  // One page state serves the list and then the former list, as in a single run; the requirements
  // take none.
  report_page_state page{};
  three_reports reports;
  reports.list = written_by([&](FILE* out) { print_municipality_list(out, registry, page); });
  reports.former = written_by([&](FILE* out) { print_former_list(out, registry, page); });
  reports.requirements = written_by([&](FILE* out) { print_requirements(out, set); });
  return reports;
}

three_reports reports_of(const std::string& ohcs, const std::string& ohcas) {
  municipality_register registry = register_of(ohcs);
  return reports_of(registry, certificates_of(ohcas, registry));
}

void put_file(const std::string& path, const std::string& bytes) {
  // Binary mode keeps CR LF as given, and the unnamed stream closes at the end of the statement,
  // so the file is complete on return.
  std::ofstream(path, std::ios::binary) << bytes;
}

int occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  // Moving on by one counts overlapping places too: "aa" occurs twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    count++;
  }
  return count;
}

// A file that cannot be opened gives an empty string, not an error.
std::string file_contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

std::string cp437_of_utf8(const std::string& utf8) {
  std::string text;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      text += static_cast<char>(lead);
      i++;
      continue;
    }
    int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // The mask keeps the lead byte's own bits: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. For C3 84,
    // 0xC3 gives 3, and 3 << 6 | 4 is 0xC4, the letter Ä.
    uint32_t code_point = lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < utf8.size(); k++) {
      code_point = (code_point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    text += cp437_from_unicode(code_point);
    i += length;
  }
  return text;
}

std::vector<std::string> entries_below(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    names.push_back(entry.path().lexically_relative(directory).string());
  }
  // The directory iterator promises no order, so sorting makes lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> names_of_register(const municipality_register& registry) {
  std::vector<std::string> names;
  for (int slot = 0; slot < MAX_MUNICIPALITIES; slot++) {
    // Current entries fill the slots from the front and former ones those up to the end; the slots
    // between hold no entry.
    if (slot < registry.current_count || slot >= registry.first_former_slot()) {
      names.emplace_back(registry.municipalities[slot].name);
    }
  }
  for (int i = 0; i < SWEDISH_NAME_COUNT; i++) {
    names.emplace_back(SWEDISH_NAMES[i].finnish);
    names.emplace_back(SWEDISH_NAMES[i].swedish);
  }
  return names;
}
