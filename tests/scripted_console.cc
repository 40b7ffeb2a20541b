#include "scripted_console.h"

#include <cerrno>
#include <cstring>

#include "support.h"

void scripted_console::type(const std::string& keys) {
  for (unsigned char key : keys) {
    keys_.push_back(key);
  }
}

int scripted_console::next_key() {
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

FILE* scripted_console::open_data_file(const char* name) {
  auto file = data_files.find(name);
  return file == data_files.end() ? nullptr : stream_of(file->second);
}

namespace {

struct memory_output {
  std::map<std::string, std::string>* outputs;
  std::string name;
  std::string bytes;
};

ssize_t write_output(void* cookie, const char* bytes, size_t length) {
  static_cast<memory_output*>(cookie)->bytes.append(bytes, length);
  return static_cast<ssize_t>(length);
}

ssize_t fail_output(void*, const char*, size_t) {
  errno = ENOSPC;
  return -1;
}

int close_memory_output(void* cookie) {
  auto* output = static_cast<memory_output*>(cookie);
  (*output->outputs)[output->name] = output->bytes;
  delete output;
  return 0;
}

}  // namespace

FILE* scripted_console::open_output(const char* name, const char*) {
  if (unopenable.count(name) > 0) {
    return nullptr;
  }
  cookie_io_functions_t functions{};
  functions.write = failing.count(name) > 0 ? fail_output : write_output;
  functions.close = close_memory_output;
  return fopencookie(new memory_output{&outputs, name, ""}, "wb", functions);
}

std::string scripted_console::take_screen() {
  std::string taken;
  taken.swap(screen);
  return taken;
}
