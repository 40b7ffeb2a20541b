// The reading of one log into the book: whole, or in parts where it is long (log_parts.cc),
// its other records' keys a run of their own; the book put back as it was where memory runs
// out.
#include <algorithm>
#include <climits>
#include <memory>

#include "data/register_lookup.h"
#include "log/adif_reader.h"
#include "log/book_internal.h"
#include "log/contact_keys.h"
#include "text/ascii.h"

void note_failed_read(log_file_summary& file, int records_read) {
  file.read_failed = true;
  file.failed_after = records_read;
}

void read_whole(const record_target& target, const municipality_register& registry,
                adif_reader& reader) {
  log_book& book = target.book;
  size_t first_key = book.other_keys.size();
  read_records(target, registry, book.lookup, reader, LLONG_MAX);
  end_other_run(book, first_key);
  book.broken_records += reader.broken_records;
  if (reader.read_failed) {
    note_failed_read(target.file, reader.record_number);
  }
}

namespace {

// Cuts a table back to the size it had, without taking memory: a table that was empty gives
// all of its memory back.
template <typename table>
void cut_back(table& grown, size_t size) {
  if (size == 0) {
    table().swap(grown);
  } else {
    grown.erase(grown.begin() + static_cast<std::ptrdiff_t>(size), grown.end());
  }
}

// The book as it was before a log, to put back when memory runs out while the log is read:
// the sizes of its growing tables, and a copy of the rest.
class book_before_log {
 public:
  explicit book_before_log(log_book& book) : book_(book) {
    growing_tables aside;
    aside.swap_with(book);
    try {
      saved_ = std::make_unique<log_book>(book);
    } catch (const std::bad_alloc&) {
      aside.swap_with(book);
      throw;
    }
    aside.swap_with(book);
    sizes_ = {book.broken.size(),     book.invalid.size(),   book.unknown.size(),
              book.contacts.size(),   book.unplaced.size(),  book.texts.size(),
              book.other_keys.size(), book.other_runs.size()};
  }

  // Puts the book back as it was; takes no memory.
  void put_back() {
    growing_tables grown;
    grown.swap_with(book_);
    cut_back(grown.broken, sizes_.broken);
    cut_back(grown.invalid, sizes_.invalid);
    cut_back(grown.unknown, sizes_.unknown);
    cut_back(grown.contacts, sizes_.contacts);
    cut_back(grown.unplaced, sizes_.unplaced);
    cut_back(grown.texts, sizes_.texts);
    cut_back(grown.other_keys, sizes_.other_keys);
    cut_back(grown.other_runs, sizes_.other_runs);
    book_ = std::move(*saved_);
    grown.swap_with(book_);
  }

 private:
  log_book& book_;
  std::unique_ptr<log_book> saved_;
  struct {
    size_t broken, invalid, unknown, contacts, unplaced, texts, other_keys, other_runs;
  } sizes_{};
};

int read_log_into(log_book& book, const municipality_register& registry, FILE* in, const char* name,
                  const log_parts& parts) {
  adif_reader reader;
  adif_start(reader, in);
  if (reader.is_adx) {
    return LOG_IS_ADX;
  }
  log_file_summary unused{};
  int file_number = book.file_count < MAX_LOG_FILES ? book.file_count : MAX_LOG_FILES - 1;
  log_file_summary& file = book.file_count < MAX_LOG_FILES ? book.files[book.file_count++] : unused;
  file = log_file_summary{};
  copy_bounded(file.name, sizeof file.name, name);
  record_target target{book, file, file_number};
  // A few parts to a thread, so that a thread that gets less of a CPU reads fewer of them.
  constexpr long long PARTS_A_THREAD = 32;
  long long least = std::max(parts.least_part, 1LL);
  long long part_count = reader.file_size > 0 ? std::min<long long>(parts.threads * PARTS_A_THREAD,
                                                                    reader.file_size / least)
                                              : 1;
  bool in_parts = parts.bytes != nullptr && parts.threads > 1 && part_count > 1 &&
                  reader.file_size >= parts.least_log;
  if (!book.lookup.ready && !in_parts) {
    look_up_register(registry, book.lookup);
    book.lookup.ready = true;
  }
  if (in_parts) {
    read_in_parts(target, registry, reader, parts, static_cast<int>(part_count),
                  static_cast<int>(std::min<long long>(parts.threads, part_count)));
  } else {
    // Through the bytes where it can be, as the parts are: a read that fails is told alike.
    if (parts.bytes != nullptr && reader.file_size > 0) {
      adif_read_through(reader, *parts.bytes);
    }
    read_whole(target, registry, reader);
  }
  return file.records;
}

}  // namespace

int read_log(log_book& book, const municipality_register& registry, FILE* in, const char* name,
             const log_parts& parts) {
  std::unique_ptr<book_before_log> before;
  try {
    before = std::make_unique<book_before_log>(book);
    return read_log_into(book, registry, in, name, parts);
  } catch (const std::bad_alloc&) {
    if (before != nullptr) {
      before->put_back();
    }
    return LOG_OUT_OF_MEMORY;
  }
}
