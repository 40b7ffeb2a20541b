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
// any failure the temporary file is removed. One replacement at a time: the call fails while one
// begun with begin_replacement is under way.
replace_result replace_file(const char* path, const char* bytes, size_t length, link_rule links,
                            file_steps& steps = system_file_steps());

// The same in two steps, for a report: begin_replacement makes the temporary file, so that a
// name that cannot be replaced is known before the report is made (not_regular: the caller
// may write to the name itself); finish_replacement writes the bytes and puts the file in
// place, abandon_replacement removes the temporary file and leaves the old one. The steps must
// outlive the replacement.
replace_result begin_replacement(const char* path, link_rule links, file_steps& steps);
bool finish_replacement(const char* bytes, size_t length);
void abandon_replacement();

// Removes the temporary file of a replacement that is under way. Only async-signal-safe calls:
// for a signal handler that ends the program in the middle of a write.
void remove_unfinished_replacement();
