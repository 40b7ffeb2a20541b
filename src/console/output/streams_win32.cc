/*
 * Turns Windows handles into binary C streams and, independently, widens code page 437 text
 * through a lookup table.
 */
#include "console/output/streams_win32.h"

#include <fcntl.h>
#include <io.h>

#include "text/cp437.h"

FILE* stream_of_handle(HANDLE handle, const char* mode) {
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  FILE* stream = _fdopen(fd, mode);
  if (stream == nullptr) {
    // The descriptor owns the handle by now, so this closes both.
    _close(fd);
  }
  return stream;
}

size_t wide_from_cp437(const char* bytes, size_t length, wchar_t* out, size_t capacity) {
  size_t n = 0;
  for (; n < length && n < capacity; n++) {
    // Where char is signed, byte 0x80 would index at -128 without the cast.
    out[n] = static_cast<wchar_t>(cp437_unicode[static_cast<unsigned char>(bytes[n])]);
  }
  return n;
}
