/*
 * Builds file stamps from a Windows file handle, either the one under an open stream or one opened
 * briefly for a path. Both go through stamp_from, so their fields can be compared.
 */
#include <io.h>
#include <windows.h>

#include "console/storage/file_identity.h"

namespace {

file_stamp stamp_from(const BY_HANDLE_FILE_INFORMATION& information) {
  file_stamp stamp{};
  stamp.exists = true;
  stamp.identity.device = information.dwVolumeSerialNumber;
  // Widened before the shift, since shifting a 32-bit value by 32 is undefined; high 1 and low 2
  // give 4294967298.
  stamp.identity.file = (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
                        information.nFileIndexLow;
  stamp.size =
      static_cast<long long>((static_cast<unsigned long long>(information.nFileSizeHigh) << 32) |
                             information.nFileSizeLow);
  // Counts FILETIME's units of 100 ns, not the nanoseconds of the POSIX stamp.
  stamp.changed = static_cast<long long>(
      (static_cast<unsigned long long>(information.ftLastWriteTime.dwHighDateTime) << 32) |
      information.ftLastWriteTime.dwLowDateTime);
  return stamp;
}

}  // namespace

bool stamp_open_file(FILE* stream, file_stamp& stamp) {
  int fd = _fileno(stream);
  if (fd < 0) {
    return false;
  }
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  BY_HANDLE_FILE_INFORMATION information;
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &information)) {
    return false;
  }
  stamp = stamp_from(information);
  return true;
}

// FILE_FLAG_BACKUP_SEMANTICS lets a directory be opened too, so one gets a stamp with exists set.
file_stamp stamp_of_path(const char* path) {
  // Opened for its attributes alone, a link itself rather than what it names.
  HANDLE handle = CreateFileA(
      path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return file_stamp{};
  }
  BY_HANDLE_FILE_INFORMATION information;
  // Kept in a variable so that the handle is closed whether or not the query worked.
  bool told = GetFileInformationByHandle(handle, &information) != 0;
  CloseHandle(handle);
  return told ? stamp_from(information) : file_stamp{};
}
