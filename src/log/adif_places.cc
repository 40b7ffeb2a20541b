// Where in a log's bytes a record may begin: the place after an <EOR>, which the reading in
// parts looks for from a part's nominal start.
#include <algorithm>
#include <cstring>

#include "log/adif_reader.h"
#include "text/ascii.h"

namespace {

// Whether the five bytes at tag are <EOR>, in any case.
bool is_end_of_record_tag(const unsigned char* tag) {
  return tag[0] == '<' && ascii_upper(static_cast<char>(tag[1])) == 'E' &&
         ascii_upper(static_cast<char>(tag[2])) == 'O' &&
         ascii_upper(static_cast<char>(tag[3])) == 'R' && tag[4] == '>';
}

}  // namespace

long long adif_after_end_of_record(const log_bytes& bytes, long long from, long long before,
                                   long long file_size) {
  constexpr size_t TAG = 5;  // <EOR>
  unsigned char piece[1 << 14];
  long long at = from;
  long long scan_end = before < file_size - static_cast<long long>(TAG - 1)
                           ? before + static_cast<long long>(TAG - 1)
                           : file_size;
  while (at < scan_end) {
    long long wanted = std::min<long long>(sizeof piece, scan_end - at);
    size_t got = bytes.read_at(at, piece, static_cast<size_t>(wanted));
    if (got < TAG) {
      break;
    }
    for (size_t i = 0; i + TAG <= got; i++) {
      const void* open = memchr(piece + i, '<', got - (TAG - 1) - i);
      if (open == nullptr) {
        break;
      }
      i = static_cast<size_t>(static_cast<const unsigned char*>(open) - piece);
      if (is_end_of_record_tag(piece + i)) {
        return at + static_cast<long long>(i + TAG);
      }
    }
    at += static_cast<long long>(got - (TAG - 1));  // a tag across two pieces is seen whole
  }
  return -1;
}
