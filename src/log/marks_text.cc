// MERKITYT.ADI's text: its header, the records of the marks, the file as read with this run's
// answers, and what an answer appends.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "log/adif_values.h"
#include "log/bands.h"
#include "log/marks.h"
#include "text/ascii.h"

namespace {

constexpr int LAST_ALAND_NUMBER = 16;  // Åland's municipalities are 001 to 016

// Calls and modes go into the file as ADIF's ASCII; anything else is left out of it.
bool is_printable_ascii(const char* text) {
  for (const char* c = text; *c != 0; c++) {
    // Where char is signed, a byte above 0x7F is negative and fails the first test; where it is
    // unsigned, it fails the second.
    if (*c < 0x20 || *c > 0x7E) {
      return false;
    }
  }
  return true;
}

// The length is the value's count of bytes, as ADIF wants it: CALL with OH2AB gives <CALL:5>OH2AB.
// The tag must fit in 40 bytes, or snprintf cuts it.
void append_field(std::string& text, const char* name, const char* value) {
  char tag[40];
  snprintf(tag, sizeof tag, "<%s:%d>", name, static_cast<int>(strlen(value)));
  text += tag;
  text += value;
}

void append_header(std::string& text, const char* version, time_t now) {
  text += "Yhteyksien kunnat, merkitty ohjelmalla kunnat\r\n";
  char value[32];
  append_field(text, "ADIF_VER", "3.1.6");
  text += "\r\n";
  append_field(text, "PROGRAMID", "kunnat");
  text += "\r\n";
  append_field(text, "PROGRAMVERSION", version);
  text += "\r\n";
  // Seconds since midnight, UTC. The remainder of a time before 1970 is negative, so a day is
  // added: -1 becomes 86399, written as 235959.
  long long seconds = static_cast<long long>(now) % 86400;
  seconds += seconds < 0 ? 86400 : 0;
  snprintf(value, sizeof value, "%08d %02lld%02lld%02lld", static_cast<int>(date_of(now)),
           seconds / 3600, seconds / 60 % 60, seconds % 60);
  append_field(text, "CREATED_TIMESTAMP", value);
  text += "\r\n<EOH>\r\n";
}

void append_record(std::string& text, const contact_mark& mark) {
  char value[32];
  append_field(text, "CALL", mark.call);
  if (mark.date > 0) {
    snprintf(value, sizeof value, "%08d", static_cast<int>(mark.date));
    text += ' ';
    append_field(text, "QSO_DATE", value);
  }
  // The time is held in minutes, so 754 with 9 seconds becomes 123409. Without seconds it is
  // written as 1234, so that reading it back invents none.
  if (mark.time != NO_TIME && mark.seconds >= 0) {
    snprintf(value, sizeof value, "%02d%02d%02d", mark.time / 60, mark.time % 60, mark.seconds);
    text += ' ';
    append_field(text, "TIME_ON", value);
  } else if (mark.time != NO_TIME) {
    snprintf(value, sizeof value, "%02d%02d", mark.time / 60, mark.time % 60);
    text += ' ';
    append_field(text, "TIME_ON", value);
  }
  if (mark.band != BAND_UNKNOWN) {
    text += ' ';
    append_field(text, "BAND", band_name(mark.band));
  }
  // A mode that ADIF cannot hold costs the record its MODE field alone, while such a call keeps
  // the whole mark out of the file.
  if (mark.mode[0] != 0 && is_printable_ascii(mark.mode)) {
    text += ' ';
    append_field(text, "MODE", mark.mode);
  }
  // The number alone decides the country: 5 gives Åland's DXCC and STATE 005, 91 gives Finland's
  // and 091.
  bool aland = mark.number >= 1 && mark.number <= LAST_ALAND_NUMBER;
  snprintf(value, sizeof value, "%d", aland ? ADIF_DXCC_ALAND : ADIF_DXCC_FINLAND);
  text += ' ';
  append_field(text, "DXCC", value);
  snprintf(value, sizeof value, "%03d", mark.number);
  text += ' ';
  append_field(text, "STATE", value);
  text += " <EOR>\r\n";
}

// Whether a mark goes into the file when given: calls go there as ADIF's ASCII, and a mark of
// another call is left out of it.
bool is_written_anew(const contact_mark& mark) {
  // A record of -1 marks what the file still lacks. Writing, appending and take_appended all
  // choose by this test, so they agree on which marks are new.
  return mark.record < 0 && is_printable_ascii(mark.call);
}

// The file's text, and where into is given the set that reading it back would give.
std::string build_file_text(const mark_set& marks, const char* version, time_t now,
                            mark_set* into) {
  std::string text;
  bool kept = marks.has_header || !marks.records.empty();
  if (kept) {
    text.assign(marks.bytes, 0, static_cast<size_t>(marks.header_end));
  } else {
    append_header(text, version, now);
  }
  long long header_end = static_cast<long long>(text.size());
  std::vector<int32_t> records;
  // The marks lie in order of call, so their records are sorted back into the file's order. A
  // record that no mark refers to is not collected, and so drops out of the text.
  for (const contact_mark& mark : marks.marks) {
    if (mark.record >= 0) {
      records.push_back(mark.record);
    }
  }
  std::sort(records.begin(), records.end());
  // From a record's old index to its new one, as dropped records shift those after them: of
  // records 0, 1 and 2 with 1 dropped, 2 moves to 1.
  std::vector<int32_t> moved_to(marks.records.size(), -1);
  std::vector<mark_record> places;
  for (int32_t at : records) {
    const mark_record& place = marks.records[at];
    auto begin = static_cast<long long>(text.size());
    text.append(marks.bytes, static_cast<size_t>(place.begin),
                static_cast<size_t>(place.end - place.begin));
    moved_to[at] = static_cast<int32_t>(places.size());
    places.push_back({begin, static_cast<long long>(text.size())});
  }
  if (kept) {
    // What follows the last record (blanks, a line end, tags of no use), but a cut record.
    long long tail = marks.records.empty() ? marks.header_end : marks.records.back().end;
    if (tail < marks.kept_end) {
      text.append(marks.bytes, static_cast<size_t>(tail),
                  static_cast<size_t>(marks.kept_end - tail));
    }
  }
  if (into != nullptr) {
    *into = marks;
  }
  // A new record holds the bytes between it and the one before, as a record read does.
  long long previous_end = places.empty() ? header_end : places.back().end;
  bool line_ended = text.empty() || text.back() == '\n';
  for (size_t m = 0; m < marks.marks.size(); m++) {
    const contact_mark& mark = marks.marks[m];
    // The set's marks were copied in the same order, so m means the same mark in both. The index
    // is read from the old set, whose records are still unchanged.
    if (into != nullptr && mark.record >= 0) {
      into->marks[m].record = moved_to[mark.record];
    }
    if (!is_written_anew(mark)) {
      continue;
    }
    // Needed before the first new record at most, as append_record ends its own line.
    if (!line_ended) {
      text += "\r\n";
      line_ended = true;
    }
    append_record(text, mark);
    if (into != nullptr) {
      into->marks[m].record = static_cast<int32_t>(places.size());
    }
    places.push_back({previous_end, static_cast<long long>(text.size())});
    previous_end = places.back().end;
  }
  if (into != nullptr) {
    into->header_end = header_end;
    into->has_header = kept ? marks.has_header : true;
    into->records = std::move(places);
    // A cut record was not copied, so the kept bytes now reach the end of the text.
    into->kept_end = static_cast<long long>(text.size());
    into->bytes = text;
  }
  return text;
}

}  // namespace

std::string marks_file_text(const mark_set& marks, const char* version, time_t now) {
  return build_file_text(marks, version, now, nullptr);
}

mark_set marks_as_written(const mark_set& marks, const char* version, time_t now) {
  mark_set written;
  build_file_text(marks, version, now, &written);
  return written;
}

bool can_append(const mark_set& marks) {
  // Where kept_end falls short of the size, the file ends in a cut record, and a record added
  // there would run into it.
  return (marks.has_header || !marks.records.empty()) &&
         marks.kept_end == static_cast<long long>(marks.bytes.size());
}

std::string marks_to_append(const mark_set& marks) {
  std::string text;
  for (const contact_mark& mark : marks.marks) {
    if (!is_written_anew(mark)) {
      continue;
    }
    // Tested while text is still empty, so the line end comes once, and not at all when there is
    // no mark to add.
    if (text.empty() && !marks.bytes.empty() && marks.bytes.back() != '\n') {
      text += "\r\n";
    }
    append_record(text, mark);
  }
  return text;
}

// The marks must be the same, and in the same order, as when marks_to_append made the text: the
// places are worked out by making each record again and adding up the lengths.
void take_appended(mark_set& marks, const std::string& appended) {
  long long previous_end = marks.records.empty() ? marks.header_end : marks.records.back().end;
  marks.bytes += appended;
  marks.kept_end = static_cast<long long>(marks.bytes.size());
  // The records' lengths as marks_to_append made them, the line end before the first aside.
  long long at = marks.kept_end - static_cast<long long>(appended.size());
  // A record begins with its CALL tag, so a line end at the front can only be the one put before
  // the first record.
  at += appended.compare(0, 2, "\r\n") == 0 ? 2 : 0;
  std::string record;
  for (contact_mark& mark : marks.marks) {
    if (!is_written_anew(mark)) {
      continue;
    }
    record.clear();
    append_record(record, mark);
    at += static_cast<long long>(record.size());
    // The index is taken before the record is pushed. From here on the mark no longer counts as
    // new, so the next append does not repeat it.
    mark.record = static_cast<int32_t>(marks.records.size());
    marks.records.push_back({previous_end, at});
    previous_end = at;
  }
}

bool has_superseded_records(const mark_set& marks) {
  // Counting is enough because each mark read or written has a record of its own: 5 records with 4
  // marks referring to them leave one superseded.
  size_t referenced = 0;
  for (const contact_mark& mark : marks.marks) {
    referenced += mark.record >= 0 ? 1 : 0;
  }
  return referenced < marks.records.size();
}

int remove_marks(mark_set& marks, const std::vector<contact_mark>& removed) {
  int count = 0;
  for (const contact_mark& mark : removed) {
    // The binary search relies on the marks being sorted by mark_before. Marks of the same contact
    // with another number stay, in their order, so the last still counts. The records and bytes
    // are left alone, which has_superseded_records then shows.
    auto [first, last] =
        std::equal_range(marks.marks.begin(), marks.marks.end(), mark, mark_before);
    auto end = std::remove_if(
        first, last, [&mark](const contact_mark& kept) { return kept.number == mark.number; });
    count += static_cast<int>(last - end);
    marks.marks.erase(end, last);
  }
  return count;
}
