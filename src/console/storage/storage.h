// The program's storage: the data files it reads, the file it keeps for the user, and the
// files and devices its reports go to. The system's is in the platform files; tests use one
// whose files live in memory.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

// A report collected in memory (files.h).

// How a file that the program keeps for the user (OMAT.TXT) was saved.
enum class save_result {
  saved,
  not_a_regular_file,  // a link, a device or a directory of that name: left alone
  failed,              // the old file, if any, is as it was
};

// Why a file named by a path could not be opened for reading.
enum class open_problem {
  not_found,      // nothing of that name, or a link to nothing
  no_permission,  // there, but the user may not read it
  directory,
  not_regular,  // a FIFO, a device, a socket: never read, as they may never end
  other,
};

// Which file an open stream reads, so that a file named twice is read once: its device (on
// Windows its volume) and its file number there.
struct file_identity {
  unsigned long long device;
  unsigned long long file;
  friend bool operator==(const file_identity&, const file_identity&) = default;
};

// What a file that the program keeps for the user was when it was read, so that a save can
// tell whether another program (an editor, a second run) has changed it since.
struct file_stamp {
  bool exists;  // false: there was no file of that name
  file_identity identity;
  long long size;
  long long changed;  // the time of its last change, in the system's finest unit
  friend bool operator==(const file_stamp&, const file_stamp&) = default;
};

class storage {
 public:
  virtual ~storage() = default;

  // A data file of the current directory for binary reading, or null.
  virtual FILE* open_data_file(const char* name) = 0;
  // A file named by a path as the user gave it (a log), for binary reading, when it is a
  // regular file; otherwise null. Nothing is created.
  virtual FILE* open_log_file(const char* path) = 0;
  // Why open_log_file gave null for this path, asked at once after.
  virtual open_problem log_file_problem(const char* path) = 0;
  // The identity of a stream that open_log_file gave; false when the system tells none.
  virtual bool identify(FILE* stream, file_identity& identity) = 0;
  // The stamp of a stream that open_data_file gave: taken from the stream itself, so that a
  // file replaced by name after the open is not mistaken for the one read. False when the
  // system tells none.
  virtual bool stamp_of(FILE* stream, file_stamp& stamp) = 0;
  // The stamp of the file of the current directory with this name as it is now (matched
  // without regard to case); exists is false when there is none.
  virtual file_stamp stamp_of_data_file(const char* name) = 0;
  // Reads up to size bytes at offset of a stream that open_log_file gave, leaving its own
  // place as it is; several threads may read so at once. The bytes read, 0 at the end, -1 on
  // an error or for a stream that cannot be read so.
  virtual long long read_log_at(FILE* stream, long long offset, unsigned char* into,
                                size_t size) = 0;
  // Replaces the file of the current directory with this name (matched without regard to
  // case) by bytes, so that either the old file or the whole new one is there afterwards.
  virtual save_result save_file(const char* name, const char* bytes, size_t length) = 0;
  // Adds bytes at the end of the existing regular file of the current directory with this
  // name (matched without regard to case) and syncs them to the disk, in a time that does not
  // grow with the file. A link, a device, a directory or no file of that name is refused as
  // save_file refuses them, and nothing is created; a write that fails takes the file back to
  // its old length where it can. An end that comes in the middle (a signal, a crash) may
  // leave the file with part of the bytes at its end.
  virtual save_result append_file(const char* name, const char* bytes, size_t length) = 0;
  // What save_file would give for this name, found out before the user types anything: the
  // temporary file of a replacement is made and removed again, the file left as it is.
  virtual save_result check_save(const char* name) = 0;
  // Whether an output name names an existing file (devices exist too).
  virtual bool output_exists(const char* name) = 0;
  // A stream for a report to an output file or device, or null when the name cannot be
  // opened; title names the report (the printer shows it as the job's name). One at a time.
  virtual FILE* open_output(const char* name, const char* title) = 0;
  // Closes the stream that open_output gave, after the report, which only now goes to its
  // place (the file, the device, the printer or the screen) whole. 0 on success, as fclose.
  virtual int close_output(FILE* stream) = 0;

  // A stream that collects a report in memory, to be shown before it goes anywhere; null when
  // one is already open or none can be made. Nothing is written to any file.
  virtual FILE* open_memory_report() = 0;
  // Closes that stream; the bytes collected, kept until the next open_memory_report, or null
  // when a write failed or the report exceeded the size a report may have.
  virtual const char* close_memory_report(FILE* stream, size_t* length) = 0;
  // How a line of a text file ends on this system, for the files that today's editors read.
  virtual const char* text_line_end() const = 0;

  // Whether an output name stands for a DOS device (aux, con, prn, ...) rather than a file.
  bool is_device(const char* name) const;
  // Whether an output name is the screen (con, in any case, with or without ':').
  bool is_screen(const char* name) const;
};
