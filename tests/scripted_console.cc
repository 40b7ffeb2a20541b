/*
 * Stands in for the keyboard, screen and files, so that the dialogue runs on scripted input and
 * strings in memory. Opening a data file or log copies its bytes to a temporary stream, and a map
 * from the stream's pointer to a stamp or name lets later calls recognise it. Saves and appends go
 * to saved and written_ and raise a version, from which the stamps are made. Output reaches
 * outputs only when its stream goes through close_output.
 */
#include "scripted_console.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "support.h"

void scripted_terminal::type(const std::string& keys) {
  // Taken as unsigned, a byte such as 0x84 becomes key 132 and cannot be mistaken for the end of
  // input (-1) or PAUSE (-2).
  for (unsigned char key : keys) {
    keys_.push_back(key);
  }
}

int scripted_terminal::next_key() {
  // A pause only makes key_waiting say no; asking for a key passes it. With a, a pause and b
  // typed, no key is waiting after a, yet the next call gives b.
  while (!keys_.empty() && keys_.front() == PAUSE) {
    keys_.pop_front();
  }
  if (keys_.empty()) {
    return -1;
  }
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

FILE* memory_storage::open_data_file(const char* name) {
  auto file = data_files.find(name);
  if (file == data_files.end()) {
    return nullptr;
  }
  FILE* stream = stream_of(file->second);
  if (stream != nullptr) {
    // The stamp is taken at opening and stays with the stream, so a write made afterwards shows as
    // a difference between stamp_of and stamp_of_data_file.
    open_data_[stream] = stamp_of_name(name);
  }
  return stream;
}

// What was written last goes before data_files. A data file of 10 bytes has size 10 and version 0;
// after a save of 12 bytes it has size 12 and version 1. The version tells apart two writes of
// equal length.
file_stamp memory_storage::stamp_of_name(const std::string& name) const {
  auto written = written_.find(name);
  auto file = data_files.find(name);
  if (written == written_.end() && file == data_files.end()) {
    return file_stamp{};
  }
  auto version = versions_.find(name);
  file_stamp stamp{};
  stamp.exists = true;
  stamp.identity.file = std::hash<std::string>{}(name);
  stamp.size =
      static_cast<long long>((written != written_.end() ? written->second : file->second).size());
  stamp.changed = version == versions_.end() ? 0 : version->second;
  return stamp;
}

bool memory_storage::stamp_of(FILE* stream, file_stamp& stamp) {
  auto opened = open_data_.find(stream);
  if (opened == open_data_.end()) {
    return false;
  }
  stamp = opened->second;
  return true;
}

file_stamp memory_storage::stamp_of_data_file(const char* name) {
  return stamp_of_name(name);
}

void memory_storage::write_as_another_program(const std::string& name, const std::string& bytes) {
  // Both maps are set because stamps and appends look in written_ first: with data_files alone,
  // the bytes of an earlier save would still count.
  data_files[name] = bytes;
  written_[name] = bytes;
  versions_[name]++;
}

FILE* memory_storage::open_output(const char* name, const char*) {
  // Noted before the refusal below, so opened also holds the names that could not be opened.
  opened.emplace_back(name);
  if (unopenable.count(name) > 0) {
    return nullptr;
  }
  FILE* stream = tmpfile();
  if (stream != nullptr) {
    open_outputs_[stream] = name;
  }
  return stream;
}

int memory_storage::close_output(FILE* stream) {
  auto output = open_outputs_.find(stream);
  if (output == open_outputs_.end()) {
    return fclose(stream);
  }
  std::string name = output->second;
  // Forgotten before it is closed, or the destructor would close the stream a second time.
  open_outputs_.erase(output);
  std::string bytes = contents_of(stream);
  fclose(stream);
  // A failing close leaves outputs as it was, including what an earlier report put under the name.
  if (failing.count(name) > 0) {
    return EOF;  // as a full disk shows itself at the latest when the file is closed
  }
  outputs[name] = bytes;
  return 0;
}

// Any answer but saved changes nothing. A save leaves data_files alone, so open_data_file goes on
// giving the bytes set there.
save_result memory_storage::save_file(const char* name, const char* bytes, size_t length) {
  if (save_answer == save_result::saved) {
    saved[name] = std::string(bytes, length);
    written_[name] = saved[name];
    versions_[name]++;
    writes.push_back(std::string("save ") + name);
  }
  return save_answer;
}

save_result memory_storage::append_file(const char* name, const char* bytes, size_t length) {
  auto written = written_.find(name);
  auto file = data_files.find(name);
  // A name that is not there fails whatever save_answer says. Otherwise a data file "ab" with "c"
  // appended is kept whole as "abc", and the next append starts from that.
  if (written == written_.end() && file == data_files.end()) {
    return save_result::failed;
  }
  if (save_answer == save_result::saved) {
    std::string now = written != written_.end() ? written->second : file->second;
    now.append(bytes, length);
    saved[name] = now;
    written_[name] = now;
    versions_[name]++;
    writes.push_back(std::string("append ") + name);
  }
  return save_answer;
}

FILE* memory_storage::open_log_file(const char* path) {
  auto log = log_files.find(path);
  if (log == log_files.end()) {
    return nullptr;
  }
  FILE* stream = stream_of(log->second);
  if (stream != nullptr) {
    open_logs_[stream] = path;  // a stream closed and its pointer given again is named anew
  }
  return stream;
}

bool memory_storage::identify(FILE* stream, file_identity& identity) {
  auto log = open_logs_.find(stream);
  if (log == open_logs_.end()) {
    return false;
  }
  identity = file_identity{1, std::hash<std::string>{}(log->second)};
  return true;
}

FILE* memory_storage::open_memory_report() {
  // One report at a time: a second is refused until the first goes through close_memory_report.
  if (memory_full || memory_report_ != nullptr) {
    return nullptr;
  }
  memory_report_ = tmpfile();
  return memory_report_;
}

const char* memory_storage::close_memory_report(FILE* stream, size_t* length) {
  *length = 0;
  // With no report open memory_report_ is null too, so a null stream needs its own check.
  if (stream == nullptr || stream != memory_report_) {
    return nullptr;
  }
  memory_report_ = nullptr;
  // Asked before contents_of, whose rewind clears the stream's error mark.
  bool written = ferror(stream) == 0;
  memory_bytes_ = contents_of(stream);
  fclose(stream);
  if (!written) {
    return nullptr;
  }
  *length = memory_bytes_.size();
  // The pointer is into memory_bytes_ and holds only until the next report is closed or the
  // storage is destroyed.
  return memory_bytes_.data();
}

// Only looks things up: the readers of a log's parts call it side by side.
long long memory_storage::read_log_at(FILE* stream, long long offset, unsigned char* into,
                                      size_t size) {
  auto log = open_logs_.find(stream);
  if (log == open_logs_.end() || offset < 0) {
    return -1;
  }
  const std::string& bytes = log_files.at(log->second);
  long long end = static_cast<long long>(bytes.size());
  auto cut = log_cut_at.find(log->second);
  if (cut != log_cut_at.end()) {
    end = std::min(end, cut->second);
  }
  auto fails = log_fails_at.find(log->second);
  // With a bad place at 60, a read of 32 at 40 is cut to 20 bytes and a read at 60 gives -1. This
  // comes before the test for the end, so the failure wins even beyond a cut.
  if (fails != log_fails_at.end() && offset + static_cast<long long>(size) > fails->second) {
    if (offset >= fails->second) {
      return -1;
    }
    size = static_cast<size_t>(fails->second - offset);  // the bytes before the bad place
  }
  // Also keeps end - offset positive, as a negative difference would turn into a huge size_t
  // below.
  if (offset >= end) {
    return 0;
  }
  size_t got = std::min(size, static_cast<size_t>(end - offset));
  memcpy(into, bytes.data() + offset, got);
  return static_cast<long long>(got);
}

memory_storage::~memory_storage() {
  for (auto& output : open_outputs_) {
    fclose(output.first);
  }
  if (memory_report_ != nullptr) {
    fclose(memory_report_);
  }
}

std::string scripted_terminal::take_screen() {
  std::string taken;
  taken.swap(screen);
  return taken;
}
