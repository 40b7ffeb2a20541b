// The one algorithm of a safe replace, over the system calls of replace_file_posix.cc or
// replace_file_win32.cc.

#include "console/storage/replace_file.h"

#include <atomic>
#include <cerrno>

namespace {

// What the signal handling reaches of the replacement under way: the name of its temporary
// file, to remove it when a signal ends the program in the middle of a write. It points into
// the replacement, from when the file is made until it is in place or gone.
std::atomic<const char*> signal_state_unfinished_file{nullptr};

}  // namespace

replace_result file_replacement::begin(const char* path, link_rule links, file_steps& steps) {
  using replace_steps::target_kind;
  if (fd_ >= 0 || signal_state_unfinished_file.load() != nullptr) {
    return replace_result::failed;  // one at a time
  }
  target_kind kind = replace_steps::find_target(path, links, target_, sizeof target_);
  if (kind == target_kind::other) {
    return replace_result::not_regular;
  }
  if (kind == target_kind::unusable) {
    return replace_result::failed;
  }
  steps_ = &steps;
  failed_ = false;
  exists_ = kind == target_kind::regular;
  temporary_[0] = 0;
  fd_ = replace_steps::create_temporary(target_, exists_, temporary_, sizeof temporary_);
  const char* none = nullptr;
  bool named =
      temporary_[0] != 0 && signal_state_unfinished_file.compare_exchange_strong(none, temporary_);
  if (fd_ < 0 || !named) {
    remove_temporary();
    return replace_result::failed;
  }
  return replace_result::replaced;
}

void file_replacement::write_all(const char* bytes, size_t length) {
  while (length > 0 && !failed_) {
    long written = steps_->write(fd_, bytes, length);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      failed_ = true;
      break;
    }
    bytes += written;
    length -= static_cast<size_t>(written);
  }
}

bool file_replacement::finish(const char* bytes, size_t length) {
  if (fd_ < 0) {
    return false;
  }
  write_all(bytes, length);
  bool done = !failed_ && steps_->sync(fd_);
  done = replace_steps::close_file(fd_) && done;
  fd_ = -1;
  if (done && replace_steps::put_in_place(temporary_, target_, exists_)) {
    const char* mine = temporary_;
    signal_state_unfinished_file.compare_exchange_strong(mine, nullptr);
    temporary_[0] = 0;
    return true;
  }
  remove_temporary();
  return false;
}

void file_replacement::abandon() {
  if (fd_ >= 0 || temporary_[0] != 0) {
    remove_temporary();
  }
}

// The file goes before its name is taken back: a signal in between only removes it again.
void file_replacement::remove_temporary() {
  if (fd_ >= 0) {
    replace_steps::close_file(fd_);
    fd_ = -1;
  }
  if (temporary_[0] != 0) {
    replace_steps::remove_file(temporary_);
    const char* mine = temporary_;
    signal_state_unfinished_file.compare_exchange_strong(mine, nullptr);
    temporary_[0] = 0;
  }
}

replace_result replace_file(const char* path, const char* bytes, size_t length, link_rule links,
                            file_steps& steps) {
  file_replacement replacement;
  replace_result result = replacement.begin(path, links, steps);
  if (result != replace_result::replaced) {
    return result;
  }
  return replacement.finish(bytes, length) ? replace_result::replaced : replace_result::failed;
}

replace_result replace_file(const char* path, const char* bytes, size_t length, link_rule links) {
  file_steps system_steps;
  return replace_file(path, bytes, length, links, system_steps);
}

void remove_unfinished_replacement() {
  const char* name = signal_state_unfinished_file.exchange(nullptr);
  if (name != nullptr) {
    replace_steps::remove_file(name);
  }
}
