// MERKITYT.ADI in M: read at start, read again where another program changed it, each answer
// added to its end and the file written whole where a mark is changed or removed.
#include "dialogue/mark_form.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <type_traits>
#include <vector>

#include "console/console.h"
#include "data/name_search.h"
#include "data/successors.h"
#include "dialogue/destination.h"
#include "dialogue/feedback.h"
#include "dialogue/mark_form_parts.h"
#include "log/bands.h"
#include "log/marks.h"
#include "report/paged_output.h"
#include "text/ascii.h"
#include "text/cp437.h"

#ifndef KUNNAT_VERSION
#define KUNNAT_VERSION "?"
#endif

namespace mark_parts {

const char MARKS_FILE[] = "MERKITYT.ADI";

// What the program finds of MERKITYT.ADI, with the file's stamp as read.
enum class marks_file { absent, unopenable, read, read_failed };

marks_file read_marks_file(console& con, const program_data& data, mark_set& marks,
                           file_stamp& stamp) {
  marks = mark_set{};
  FILE* file = con.open_data_file(MARKS_FILE);
  if (file == nullptr) {
    stamp = con.stamp_of_data_file(MARKS_FILE);
    // A FIFO, a directory, a dangling link, a file that may not be read: kept as it is.
    marks.unreadable = con.output_exists(MARKS_FILE);
    return marks.unreadable ? marks_file::unopenable : marks_file::absent;
  }
  // The stream's own stamp: the file read, even if another program replaced it meanwhile.
  if (!con.stamp_of(file, stamp)) {
    stamp = con.stamp_of_data_file(MARKS_FILE);
  }
  read_marks(marks, data.registry, file, data.book.latest_date);
  bool failed = ferror(file) != 0;
  marks.unreadable = marks.unreadable || failed;
  fclose(file);
  return failed ? marks_file::read_failed : marks_file::read;
}

// Why the marks cannot be written into the file, or null.
const char* refusal_to_write(const mark_set& marks) {
  if (marks.too_long) {
    return "MERKITYT.ADI on liian pitk\x84: en kirjoita sen p\x84\x84lle, merkinn\x84t "
           "p\x84tev\x84t vain nyt!";
  }
  if (marks.left_out > 0) {
    return "MERKITYT.ADI:ss\x84 on liikaa merkint\x94j\x84: en kirjoita sen p\x84\x84lle, "
           "merkinn\x84t p\x84tev\x84t vain nyt!";
  }
  if (!can_rewrite(marks)) {
    return "MERKITYT.ADI ei ole ehj\x84: en kirjoita sen p\x84\x84lle, merkinn\x84t "
           "p\x84tev\x84t vain nyt!";
  }
  return nullptr;
}

// The file that another program has changed since it was read or written here is read again,
// and the answers of this run are added to what it holds now; false when it cannot be, and
// nothing is to be written.
bool take_others_changes(console& con, program_data& data) {
  file_stamp now = con.stamp_of_data_file(MARKS_FILE);
  if (now == data.marks_stamp) {
    return true;
  }
  mark_set fresh;
  file_stamp stamp{};
  read_marks_file(con, data, fresh, stamp);
  if (!can_rewrite(fresh)) {
    message_and_wait(con,
                     "MERKITYT.ADI on muuttunut, eik\x84 se ole ehj\x84: en kirjoita sen "
                     "p\x84\x84lle, merkinn\x84t p\x84tev\x84t vain nyt!");
    return false;
  }
  bool changed = fresh.bytes != data.marks.bytes;
  keep_given_marks(fresh, data.marks);
  data.marks = std::move(fresh);
  data.marks_stamp = stamp;
  data.book.broken_marks = data.marks.broken;
  apply_marks(data.book, data.registry, data.marks);
  if (changed) {
    char text[2 * LINE_WIDTH];
    int records = static_cast<int>(data.marks.records.size());
    snprintf(text, sizeof text, "MERKITYT.ADI oli muuttunut: luin sen uudelleen, %d %s.", records,
             word_for(records, "merkint\x84", "merkint\x84\x84"));
    message_and_wait(con, text);
  }
  return true;
}

// Whether the marks may be written into MERKITYT.ADI: never over a file that could not be
// read, nor over a change that another program made since.
bool ready_to_write(console& con, program_data& data) {
  if (!take_others_changes(con, data)) {
    return false;
  }
  const char* refusal = refusal_to_write(data.marks);
  if (refusal != nullptr) {
    message_and_wait(con, refusal);
    return false;
  }
  return true;
}

// Tells what a write of MERKITYT.ADI gave; true when the file holds what was written.
bool written(console& con, program_data& data, save_result result) {
  switch (result) {
    case save_result::saved:
      data.marks_stamp = con.stamp_of_data_file(MARKS_FILE);
      return true;
    case save_result::not_a_regular_file:
      message_and_wait(con,
                       "MERKITYT.ADI ei ole tavallinen tiedosto: en kirjoita sen p\x84\x84lle!");
      break;
    case save_result::failed:
      message_and_wait(con, "Tiedoston MERKITYT.ADI kirjoittaminen ei onnistunut!");
      break;
  }
  return false;
}

// Writes the file whole through the safe replace, the set then being what it holds.
void write_whole(console& con, program_data& data) {
  mark_set next = marks_as_written(data.marks, KUNNAT_VERSION, std::time(nullptr));
  if (written(con, data, con.save_file(MARKS_FILE, next.bytes.data(), next.bytes.size()))) {
    data.marks = std::move(next);
  }
}

// Writes MERKITYT.ADI whole: after a mark was changed or removed.
void save_marks(console& con, program_data& data) {
  if (ready_to_write(con, data)) {
    write_whole(con, data);
  }
}

// Keeps the marks given anew in MERKITYT.ADI at once: added at its end and synced, in a time
// that does not grow with the answers before; written whole where there is no file to add
// to yet, or it ends in a record cut short.
void save_answer(console& con, program_data& data) {
  if (!ready_to_write(con, data)) {
    return;
  }
  if (!can_append(data.marks)) {
    write_whole(con, data);
    return;
  }
  std::string text = marks_to_append(data.marks);
  if (!text.empty() && written(con, data, con.append_file(MARKS_FILE, text.data(), text.size()))) {
    take_appended(data.marks, text);
  }
}

// Keeps the marks of an answer (one or several calls') and counts them at once, or where
// deferred is given once the call is done: false when the set has no room for them, and
// nothing is kept.
bool keep_marks(console& con, program_data& data, const std::vector<contact_mark>& added,
                std::vector<contact_mark>* deferred) {
  if (data.marks.marks.size() + static_cast<size_t>(marks_to_add(data.marks, added)) >
      static_cast<size_t>(MAX_MARKS)) {
    message_and_wait(con, "Merkint\x94j\x84 on jo liikaa!");
    return false;
  }
  for (const contact_mark& mark : added) {
    add_mark(data.marks, mark);
  }
  save_answer(con, data);
  if (deferred != nullptr) {
    deferred->insert(deferred->end(), added.begin(), added.end());
  } else {
    // What was answered counts at once, in W and A.
    apply_given_marks(data.book, data.registry, added);
  }
  return true;
}

}  // namespace mark_parts

using namespace mark_parts;

void load_marks_file(console& con, program_data& data) {
  marks_file found = read_marks_file(con, data, data.marks, data.marks_stamp);
  if (found == marks_file::absent) {
    return;
  }
  if (data.marks.too_long) {
    message_and_wait(con, "MERKITYT.ADI on liian pitk\x84 luettavaksi!");
    con.print("\r\n");
    return;
  }
  if (found == marks_file::unopenable || found == marks_file::read_failed) {
    message_and_wait(con, "Tiedoston MERKITYT.ADI lukeminen ei onnistu!");
    con.print("\r\n");
  }
  if (found == marks_file::unopenable) {
    return;
  }
  data.book.broken_marks = data.marks.broken;
  apply_marks(data.book, data.registry, data.marks);
  int read = static_cast<int>(data.marks.marks.size());
  con.print("Luin %d %s tiedostosta MERKITYT.ADI\r\n", read,
            word_for(read, "merkinn\x84n", "merkint\x84\x84"));
  if (data.marks.left_out > 0) {
    char text[2 * LINE_WIDTH];
    snprintf(text, sizeof text,
             "MERKITYT.ADI:ss\x84 on %d %s enemm\x84n kuin ohjelma pit\x84\x84: %s pois.",
             data.marks.left_out, word_for(data.marks.left_out, "merkint\x84", "merkint\x84\x84"),
             word_for(data.marks.left_out, "se j\x84\x84", "ne j\x84\x84v\x84t"));
    message_and_wait(con, text);
    con.print("\r\n");
  }
}
