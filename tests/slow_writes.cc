// Loaded into the program (LD_PRELOAD) by a test that ends it in the middle of writing a
// file: every write to a regular file takes a while and writes a small piece.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace {

using write_function = ssize_t (*)(int, const void*, size_t);

const size_t PIECE = 512;
const long PAUSE_NS = 20 * 1000000L;

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t length) {
  static auto real = reinterpret_cast<write_function>(dlsym(RTLD_NEXT, "write"));
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    timespec pause{0, PAUSE_NS};
    nanosleep(&pause, nullptr);
    length = length < PIECE ? length : PIECE;
  }
  return real(fd, bytes, length);
}
