/*
 * Identifies an open stream by its volume's serial number and file index; the handle still belongs
 * to the stream, so it isn't closed here.
 */
#include <io.h>
#include <windows.h>

#include "console/file_identity.h"

bool identify_open_file(FILE* stream, file_identity& identity) {
  int fd = _fileno(stream);
  if (fd < 0) {
    return false;
  }
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  BY_HANDLE_FILE_INFORMATION information;
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &information)) {
    return false;
  }
  identity.device = information.dwVolumeSerialNumber;
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
  identity.file = (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
                  information.nFileIndexLow;
  return true;
}
