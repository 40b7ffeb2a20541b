// Replacing a file so that it never holds part of its new contents: the new bytes go to a
// temporary file in the same directory, which is flushed, synced to the disk and then renamed
// over the file. Whatever ends the program (a write error, a full disk, a signal), the file
// holds either its old contents or the whole new ones, and no temporary file is left.
#pragma once

#include <cstddef>
#include <cstdio>

// The steps of writing the temporary file that can fail. The system's own are used unless a
// caller (a test) passes others, to fail a write or a sync, or to stop at the N-th write.
class file_steps {
 public:
  virtual ~file_steps() = default;
  // Writes up to length bytes to fd; as write(2), the number written or -1.
  virtual long write(int fd, const char* bytes, size_t length);
  // Commits what was written to fd to the disk; false on failure.
  virtual bool sync(int fd);
};

// The steps of the system: write(2) and fsync(2), on Windows _write and _commit.
file_steps& system_file_steps();

// What a name that is a symbolic link stands for.
enum class link_rule {
  follow,  // the link stays, and the file it leads to (perhaps not there yet) is replaced
  refuse,  // any name that is not a regular file is refused, a link too, without following it
};

enum class replace_result {
  replaced,     // the file holds exactly the new bytes
  not_regular,  // the name is a device, a FIFO, a directory (or under refuse a link): untouched
  failed,       // nothing could be replaced: the file (or its absence) is as it was
};

// Replaces the regular file at path, a path of this system, with length bytes, or creates it
// when it is not there. The temporary file is made in the directory of the file that is
// replaced (for a followed link, that of its target); an existing file's permission bits (on
// POSIX also its owner and group, where the system allows) carry over, a new file gets the
// bits the umask leaves of 0666. A file that this process may not write is not replaced. On
// any failure the temporary file is removed. One replacement at a time: the call fails while a
// replacing stream is open.
replace_result replace_file(const char* path, const char* bytes, size_t length, link_rule links,
                            file_steps& steps = system_file_steps());

// The same for a report written as it is made: a stream whose bytes go to the temporary file.
// Closing it with close_replacing_stream puts the file in place when every write and the sync
// succeeded, and otherwise removes the temporary file and returns EOF. Null when nothing can be
// written there; *result then tells why (not_regular: the caller may write to the name itself).
// The steps must outlive the stream.
FILE* open_replacing_stream(const char* path, link_rule links, file_steps& steps,
                            replace_result* result);

// Whether stream is the open replacing stream.
bool is_replacing_stream(const FILE* stream);

// 0 when the file now holds what was written to stream, EOF otherwise (the old file stays).
int close_replacing_stream(FILE* stream);

// Removes the temporary file of a replacement that is under way. Only async-signal-safe calls:
// for a signal handler that ends the program in the middle of a write.
void remove_unfinished_replacement();
