// The road of a report, the same on every system: its place is opened first, the report is
// collected in memory while it is made, and once complete it is handed to its place whole.

#include "console/output/report_output.h"
#include "console/limits.h"
#include "console/output/devices.h"
#include "console/output/output_files.h"
#include "console/storage/replace_file.h"

report_output::report_output()
    : collector_(make_report_collector()), printer_(make_system_printer()) {}

report_output::~report_output() {
  hand_over(current_, nullptr, 0, nullptr);
}

bool report_output::open_place(const char* name, const char* title, file_steps& steps,
                               output_place& place) {
  if (const device* named = find_device(name)) {
    switch (named->kind) {
      case device_kind::console:
        place.kind = place_kind::screen;
        return true;
      case device_kind::printer:
        place.job = open_printer(*printer_, title);
        place.kind = place_kind::printer;
        return place.job != nullptr;
      case device_kind::port:
        place.stream = open_device(named->path);
        place.kind = place_kind::stream;
        return place.stream != nullptr;
    }
  }
  char path[LINE_INPUT_MAX + 1];
  output_path(name, path, sizeof path);
  switch (replacement_.begin(path, link_rule::follow, steps)) {
    case replace_result::replaced:
      place.kind = place_kind::replacement;
      return true;
    case replace_result::not_regular:
      place.stream = open_other_output(path);
      if (place.stream == nullptr) {
        return false;
      }
      // A path that is a terminal shows the report as con does.
      place.kind = is_terminal_output(place.stream) ? place_kind::terminal : place_kind::stream;
      return true;
    case replace_result::failed:
      break;
  }
  return false;
}

namespace {

bool write_whole(FILE* stream, const char* bytes, size_t length) {
  return fwrite(bytes, 1, length, stream) == length && fflush(stream) == 0;
}

}  // namespace

// Hands the report to its place and closes it; with no report (null bytes) the place is only
// closed, and a file that was to be replaced stays as it was.
bool report_output::hand_over(output_place& place, const char* bytes, size_t length,
                              report_screen* screen) {
  bool delivered = bytes != nullptr;
  switch (place.kind) {
    case place_kind::none:
      return false;
    case place_kind::screen:
    case place_kind::terminal:
      delivered =
          delivered && screen != nullptr && screen->show_report(bytes, length, place.stream);
      break;
    case place_kind::replacement:
      if (delivered) {
        delivered = replacement_.finish(bytes, length);
      } else {
        replacement_.abandon();
      }
      break;
    case place_kind::stream:
      delivered = delivered && write_whole(place.stream, bytes, length);
      break;
    case place_kind::printer:
      if (place.job == nullptr) {
        delivered = false;
      } else if (delivered) {
        delivered = print_report(place.job, bytes, length);
      } else {
        cancel_print(place.job);
      }
      break;
  }
  if (place.stream != nullptr && fclose(place.stream) != 0) {
    delivered = false;
  }
  place = output_place{};
  return delivered;
}

FILE* report_output::open(const char* name, const char* title) {
  return open(name, title, system_steps_);
}

FILE* report_output::open(const char* name, const char* title, file_steps& steps) {
  if (current_.kind != place_kind::none) {
    return nullptr;  // one report at a time
  }
  output_place place;
  if (!open_place(name, title, steps, place)) {
    hand_over(place, nullptr, 0, nullptr);
    return nullptr;
  }
  FILE* stream = start_collecting(*collector_);
  if (stream == nullptr) {
    hand_over(place, nullptr, 0, nullptr);
    return nullptr;
  }
  current_ = place;
  return stream;
}

int report_output::close(FILE*, report_screen* screen) {
  size_t length = 0;
  const char* bytes = finish_collecting(*collector_, &length);
  return hand_over(current_, bytes, length, screen) ? 0 : EOF;
}
