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

// Room for a path of this system and its temporary file's name.
constexpr size_t REPLACE_PATH_CAPACITY = 4096;

// One replacement of the regular file at path, a path of this system, or its creation when it
// is not there. begin makes the temporary file, so that a name that cannot be replaced is known
// before the new contents are made (not_regular: the caller may write to the name itself);
// finish writes the bytes and puts the file in place, abandon (and the end of the object)
// removes the temporary file and leaves the old one. The temporary file is made in the
// directory of the file that is replaced (for a followed link, that of its target); an existing
// file's permission bits (on POSIX also its owner and group, where the system allows) carry
// over, a new file gets the bits the umask leaves of 0666. A file that this process may not
// write is not replaced, nor a name without a last part (empty, or ending in a separator). One
// replacement at a time in the process: begin fails while another one is under way, since a
// signal that ends the program removes the one temporary file it knows of. The steps must
// outlive the replacement.
class file_replacement {
 public:
  file_replacement() = default;
  ~file_replacement() { abandon(); }
  file_replacement(const file_replacement&) = delete;
  file_replacement& operator=(const file_replacement&) = delete;

  replace_result begin(const char* path, link_rule links, file_steps& steps);
  bool finish(const char* bytes, size_t length);
  void abandon();

 private:
  void write_all(const char* bytes, size_t length);
  void remove_temporary();

  file_steps* steps_ = nullptr;
  int fd_ = -1;
  bool failed_ = false;
  bool exists_ = false;  // a file was there to be replaced
  char target_[REPLACE_PATH_CAPACITY] = {};
  char temporary_[REPLACE_PATH_CAPACITY] = {};
};

// begin and finish at once, through the system's steps or the given ones.
replace_result replace_file(const char* path, const char* bytes, size_t length, link_rule links);
replace_result replace_file(const char* path, const char* bytes, size_t length, link_rule links,
                            file_steps& steps);

// Removes the temporary file of a replacement that is under way. Only async-signal-safe calls:
// for a signal handler that ends the program in the middle of a write.
void remove_unfinished_replacement();

// The system calls of a replacement, one file of them for each system.
namespace replace_steps {

// What a path to be replaced stands for.
enum class target_kind { regular, missing, other, unusable };

// The name that is to be replaced, in target (under link_rule::follow the file the links lead
// to), and what is there; a regular file that may not be written is unusable.
target_kind find_target(const char* path, link_rule links, char* target, size_t capacity);
// Makes a new file beside target, with the permissions of the file it replaces when it exists,
// and names it in temporary; the descriptor for writing it, or -1. A name left in temporary
// on failure is that of a file made, which the caller removes.
int create_temporary(const char* target, bool exists, char* temporary, size_t capacity);
// Closes fd; false when what was written did not get to the file.
bool close_file(int fd);
// Puts temporary in the place of target, whole; false when it could not be done.
bool put_in_place(const char* temporary, const char* target, bool exists);
// Removes the file; only an async-signal-safe call.
void remove_file(const char* path);

}  // namespace replace_steps
