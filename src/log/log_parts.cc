// The reading of a long log in parts side by side: where each part begins and ends, each read
// by a thread into a book of its own, and the parts added to the log's book in their order,
// those that did not begin at a record read again.
#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "data/register_lookup.h"
#include "log/adif_reader.h"
#include "log/book_internal.h"
#include "log/contact_keys.h"
#include "log/threads.h"

namespace {

// A part of a long log, read by a thread into a book of its own, from a place where a record
// seems to begin (after an <EOR>) to the first record that ends at or after the next part's
// place. Whether the reading before it ends right where it began tells whether that was a
// record's beginning; where not, the part is read again from where that one ended.
struct log_part {
  long long start;
  long long until;            // the place of the next part that is not empty
  adif_reader* first_reader;  // the log's own reader, for the first part; else null
  std::unique_ptr<log_book> book;
  log_file_summary file;
  bool ended;        // the log ended in it
  bool gave_up;      // its reader gave up past the next part's place: it is read again
  bool empty;        // no <EOR> begins in its share of the log: the part before reads its bytes
  bool passed;       // not read: the records added had passed its start, or the log had ended
  long long end;     // where its last record ended
  bool read_failed;  // the log could not be read to its end: the records after it are not read
  int records_numbered;
  int broken_records;  // those the reader gave up
  bool read;           // all of the above is there to be taken (under part_progress's lock)
};

// What the threads that read the parts and the thread that adds them tell each other.
struct part_progress {
  std::mutex lock;
  // Each is told only when a thread waits for it: a thread woken on another CPU costs that CPU
  // a switch, which in a virtual machine is dear.
  std::condition_variable part_read;   // what the adding thread waits for
  std::condition_variable part_added;  // what the reading threads wait for
  const log_part* awaited = nullptr;   // the part the adding thread waits for
  int readers_waiting = 0;
  size_t added = 0;                                    // the parts added to the log's book
  std::vector<std::unique_ptr<log_book>> spare_books;  // of parts added, to read others into
  // Where the records added have ended, and whether the log ended in them: a part that begins
  // before that place, or after the log's end, is of no use. Only a hint to the readers.
  std::atomic<long long> reached{0};
  std::atomic<bool> log_ended{false};
  // Memory ran out on a thread: the others stop, and the log is not read (under the lock).
  bool out_of_memory = false;
};

// A reader of a part from start, its buffer untouched until it is read.
std::unique_ptr<adif_reader> part_reader(const log_bytes& bytes, long long size, long long start) {
  auto reader = std::make_unique_for_overwrite<adif_reader>();
  adif_start_within(*reader, bytes, size, start);
  return reader;
}

// What the parts of one log are read with.
struct part_reading {
  const log_bytes& bytes;
  long long size;
  int parts;
  const municipality_register& registry;
  const register_lookup& lookup;
  int file_number;
  int32_t latest_date;
};

// The place after the first <EOR> that begins in the log from the k-th part's share on (up to
// the end of that share alone, when within_share), or -1 where none does.
long long end_of_record_from(const part_reading& how, size_t k, bool within_share) {
  auto share_start = [&how](size_t i) { return how.size / how.parts * static_cast<long long>(i); };
  bool last = k + 1 >= static_cast<size_t>(how.parts);
  long long before = within_share && !last ? share_start(k + 1) : how.size;
  return adif_after_end_of_record(how.bytes, share_start(k), before, how.size);
}

// Reads a part with the thread's own reader (made at its first part), into a book that
// an added part left, or else a new one: memory that the threads take from the heaps and touch
// for the first time is dear, while the parts read are alike in size.
void read_part(log_part& part, const part_reading& how, std::unique_ptr<adif_reader>& own,
               part_progress& progress) {
  adif_reader* reader = part.first_reader;
  if (reader == nullptr) {
    if (own == nullptr) {
      own = part_reader(how.bytes, how.size, part.start);
    } else {
      adif_start_within(*own, how.bytes, how.size, part.start);
    }
    reader = own.get();
  }
  {
    std::lock_guard<std::mutex> hold(progress.lock);
    if (!progress.spare_books.empty()) {
      part.book = std::move(progress.spare_books.back());
      progress.spare_books.pop_back();
    }
  }
  if (part.book == nullptr) {
    // Not zeroed: clearing sets what is read, and a book's tables of names and values are
    // read only as far as they are filled.
    part.book = std::make_unique_for_overwrite<log_book>();
  }
  log_book& book = *part.book;
  clear_log_book(book, 0);
  book.latest_date = how.latest_date;
  record_target target{book, part.file, how.file_number};
  // A part read on a part's length past the next one's place, without a record, began inside
  // a value: where it ends, the part before tells.
  long long length = part.until - part.start;
  reader->give_up_after = part.until > LLONG_MAX - length ? LLONG_MAX : part.until + length;
  part.ended = read_records(target, how.registry, how.lookup, *reader, part.until);
  part.gave_up = reader->gave_up;
  end_other_run(book, 0);
  part.end = adif_position(*reader);
  part.read_failed = reader->read_failed;
  part.records_numbered = reader->record_number;
  part.broken_records = reader->broken_records;
}

// Finds where the k-th part begins and ends and reads it, and tells the adding thread. Each
// part's reader finds its own place and the next one's, side by side with the others. A part
// whose share of the log holds no <EOR> is empty: the records there are the part's before it,
// which reads on to the next <EOR> after its share; so only a part that holds one looks past
// its share, and the log is looked through twice at the most.
void take_part(log_part& part, size_t k, const part_reading& how, std::unique_ptr<adif_reader>& own,
               part_progress& progress) {
  part.start = k == 0 ? 0 : end_of_record_from(how, k, true);
  part.empty = part.start < 0;
  if (!part.empty) {
    long long next =
        k + 1 < static_cast<size_t>(how.parts) ? end_of_record_from(how, k + 1, false) : -1;
    part.until = next < 0 ? LLONG_MAX : next;
    part.passed = progress.log_ended.load(std::memory_order_relaxed) ||
                  part.start < progress.reached.load(std::memory_order_relaxed);
    if (!part.passed) {
      read_part(part, how, own, progress);
    }
  }
  bool awaited = false;
  {
    std::lock_guard<std::mutex> hold(progress.lock);
    part.read = true;
    awaited = progress.awaited == &part;
  }
  if (awaited) {
    progress.part_read.notify_one();
  }
}

// Whether a part's book holds all that the part gave: none of its tables was full, so that
// it adds to the log's book as the records themselves would have.
bool holds_all(const log_book& part) {
  return part.left_out == 0 && part.station_call_count < MAX_STATION_CALLS &&
         part.mode_count < MAX_MODES && part.unknown_own_value_count < MAX_OWN_VALUES;
}

void add_problems(std::vector<named_problem>& problems, const std::vector<named_problem>& more,
                  int record_base) {
  for (const named_problem& problem : more) {
    if (problems.size() >= MAX_NAMED_PROBLEMS) {
      return;
    }
    problems.push_back(problem);
    problems.back().record_number += record_base;
  }
}

// Adds a part's entries to the book's table while it has room, each with its texts and mode
// moved to the book's (by move); the rest are left out.
template <typename entry, typename move_type>
void add_entries(log_book& book, std::vector<entry>& table, size_t most,
                 const std::vector<entry>& from, move_type move) {
  for (const entry& contact : from) {
    if (table.size() >= most) {
      book.left_out++;
      continue;
    }
    move(table.emplace_back(contact));
  }
}

// Adds what a part's book holds to the log's, as if its records had been read into it; the
// part's records are numbered after record_base records of the log.
void add_part(const record_target& target, const log_part& part, int record_base) {
  log_book& book = target.book;
  const log_book& from = *part.book;
  book.records += from.records;
  book.in_finland += from.in_finland;
  book.identified += from.identified;
  book.broken_records += from.broken_records + part.broken_records;
  add_problems(book.broken, from.broken, record_base);
  book.invalid_dates += from.invalid_dates;
  add_problems(book.invalid, from.invalid, record_base);
  book.last_date = std::max(book.last_date, from.last_date);
  for (int number = 0; number < MUNICIPALITY_NUMBERS; number++) {
    book.unknown_numbers[number] += from.unknown_numbers[number];
    book.own_numbers[number] += from.own_numbers[number];
  }
  add_problems(book.unknown, from.unknown, record_base);
  book.unknown_own += from.unknown_own;
  for (int i = 0; i < from.unknown_own_value_count; i++) {
    add_count(book.unknown_own_values, book.unknown_own_value_count, MAX_OWN_VALUES,
              from.unknown_own_values[i], text_of_value);
  }
  for (int i = 0; i < from.station_call_count; i++) {
    add_count(book.station_calls, book.station_call_count, MAX_STATION_CALLS, from.station_calls[i],
              text_of_call);
  }
  book.left_out += from.left_out;
  // The part's texts after the book's, the empty one (at 0) left out.
  auto base = static_cast<uint32_t>(book.texts.size());
  if (book.contacts.size() < MAX_LOG_CONTACTS || book.unplaced.size() < MAX_UNPLACED_CONTACTS) {
    book.texts.append(from.texts, 1);  // when both tables are full, no text is needed
  }
  auto moved = [base](uint32_t at) { return at == 0 ? 0 : at - 1 + base; };
  uint8_t modes[MAX_MODES] = {};
  for (int i = 1; i < from.mode_count; i++) {
    modes[i] = mode_index(book, from.modes[i]);
  }
  add_entries(book, book.contacts, MAX_LOG_CONTACTS, from.contacts, [&](log_contact& added) {
    added.call = moved(added.call);
    added.mode = modes[added.mode];
  });
  add_entries(book, book.unplaced, MAX_UNPLACED_CONTACTS, from.unplaced,
              [&](unplaced_contact& added) {
                added.call = moved(added.call);
                added.qth = moved(added.qth);
                added.grid = moved(added.grid);
                added.name = moved(added.name);
                added.address = moved(added.address);
                added.mode = modes[added.mode];
              });
  if (!from.other_keys.empty()) {
    book.other_runs.push_back(static_cast<uint32_t>(book.other_keys.size()));
    book.other_keys.insert(book.other_keys.end(), from.other_keys.begin(), from.other_keys.end());
  }
  target.file.records += part.file.records;
  target.file.identified += part.file.identified;
}

// Adds the parts to the log's book in their order as the readers read them, and reads again
// those that did not begin where the records before them ended.
void add_parts(const record_target& target, const municipality_register& registry,
               adif_reader& reader, std::vector<log_part>& all, part_progress& progress,
               int threads) {
  log_book& book = target.book;
  const log_bytes& bytes = *reader.bytes;
  long long size = reader.file_size;
  long long at = 0;
  int numbered = 0;
  bool ended = false;
  for (size_t k = 0; k < all.size(); k++) {
    log_part& part = all[k];
    {
      std::unique_lock<std::mutex> hold(progress.lock);
      progress.awaited = &part;
      progress.part_read.wait(hold, [&] { return part.read || progress.out_of_memory; });
      progress.awaited = nullptr;
      if (progress.out_of_memory) {
        throw std::bad_alloc();
      }
    }
    if (ended || part.empty) {
      // The log ended in a value that held this part, or the part was empty: it holds no
      // records.
    } else if (!part.passed && part.start == at && !part.gave_up && holds_all(*part.book)) {
      if (k == 0) {
        // What the whole log gives, when its first part gives so much.
        make_room_for(
            book, sizes_of(*part.book),
            static_cast<double>(size) / static_cast<double>(std::max(part.end, 1LL)) * 1.1);
      }
      add_part(target, part, numbered);
      at = part.end;
      numbered += part.records_numbered;
      ended = part.ended;
      if (part.read_failed) {
        note_failed_read(target.file, numbered);
      }
    } else {
      std::unique_ptr<adif_reader> own;
      if (k == 0) {
        adif_restart(reader);
      } else {
        own = part_reader(bytes, size, at);
        own->record_number = numbered;
      }
      adif_reader& again = k == 0 ? reader : *own;
      size_t first_key = book.other_keys.size();
      ended = read_records(target, registry, book.lookup, again, part.until);
      end_other_run(book, first_key);
      book.broken_records += again.broken_records;
      at = adif_position(again);
      numbered = again.record_number;
      if (again.read_failed) {
        note_failed_read(target.file, numbered);
      }
    }
    progress.reached.store(at, std::memory_order_relaxed);
    progress.log_ended.store(ended, std::memory_order_relaxed);
    bool readers_wait = false;
    {
      std::lock_guard<std::mutex> hold(progress.lock);
      if (part.book != nullptr && progress.spare_books.size() < static_cast<size_t>(threads)) {
        progress.spare_books.push_back(std::move(part.book));
      }
      progress.added = k + 1;
      readers_wait = progress.readers_waiting > 0;
    }
    part.book.reset();  // one that no reader will need
    if (readers_wait) {
      progress.part_added.notify_all();
    }
  }
}

}  // namespace

table_sizes sizes_of(const log_book& book) {
  return {book.contacts.size(), book.unplaced.size(), book.other_keys.size(), book.texts.size()};
}

void make_room_for(log_book& book, const table_sizes& grown, double scale) {
  auto more = [scale](size_t count) {
    return static_cast<size_t>(static_cast<double>(count) * scale);
  };
  book.contacts.reserve(
      std::min<size_t>(book.contacts.size() + more(grown.contacts), MAX_LOG_CONTACTS));
  book.unplaced.reserve(
      std::min<size_t>(book.unplaced.size() + more(grown.unplaced), MAX_UNPLACED_CONTACTS));
  book.other_keys.reserve(book.other_keys.size() + more(grown.other_keys));
  book.texts.reserve(book.texts.size() + more(grown.texts));
}

// The log is read by `threads` threads that take the parts in order, each into a book of its
// own; this thread adds them to the log's book in their order as they are read.
void read_in_parts(const record_target& target, const municipality_register& registry,
                   adif_reader& reader, const log_parts& parts, int part_count, int threads) {
  log_book& book = target.book;
  const log_bytes& bytes = *parts.bytes;
  long long size = reader.file_size;
  adif_read_through(reader, bytes);
  std::vector<log_part> all(static_cast<size_t>(part_count));
  all[0].first_reader = &reader;
  part_reading how{bytes,           size, part_count, registry, book.lookup, target.file_number,
                   book.latest_date};
  // A thread takes the next part only while few of those before it wait to be added: the
  // parts' books are not to hold much of the log at once. Few, but four to a thread: the
  // readers are faster than the adding, and with less room each part added would wake a
  // reader that waited, which costs more than the reading. A part is a 32nd of a thread's
  // share of the log, so that the parts waiting hold an eighth of the log at the most.
  std::atomic<size_t> next{0};
  part_progress progress;
  const size_t ahead = static_cast<size_t>(threads) * 4;
  auto stop_for_memory = [&progress] {
    {
      std::lock_guard<std::mutex> hold(progress.lock);
      progress.out_of_memory = true;
    }
    progress.part_read.notify_all();
    progress.part_added.notify_all();
  };
  // An exception must not leave a thread: memory that runs out is told to the adding thread.
  auto take_parts = [&](int, int) {
    try {
      std::unique_ptr<adif_reader> own;
      for (size_t k = next++; k < all.size(); k = next++) {
        {
          std::unique_lock<std::mutex> hold(progress.lock);
          if (k >= progress.added + ahead) {
            progress.readers_waiting++;
            progress.part_added.wait(
                hold, [&] { return k < progress.added + ahead || progress.out_of_memory; });
            progress.readers_waiting--;
          }
          if (progress.out_of_memory) {
            return;
          }
        }
        take_part(all[k], k, how, own, progress);
      }
    } catch (const std::bad_alloc&) {
      stop_for_memory();
    }
  };
  // The register's lookup is worked out by a thread of its own while the readers are made
  // (which takes as long), and is there before they begin.
  register_lookup& lookup = book.lookup;
  waited_thread looking;
  std::atomic<bool> lookup_failed{false};
  auto look_up = [&registry, &lookup, &lookup_failed] {
    try {
      look_up_register(registry, lookup);
    } catch (const std::bad_alloc&) {
      lookup_failed = true;
    }
  };
  if (!lookup.ready && !looking.start(look_up)) {
    look_up();
  }
  // The readers begin after it: where the lookup could not be made, they stop at once.
  auto looked_up = [&] {
    looking.wait();
    lookup.ready = !lookup_failed;
    if (lookup_failed) {
      std::lock_guard<std::mutex> hold(progress.lock);
      progress.out_of_memory = true;
    }
  };
  thread_group readers(threads, take_parts, looked_up);
  if (lookup_failed) {
    throw std::bad_alloc();
  }
  if (readers.size() == 0) {
    read_whole(target, registry, reader);  // no thread could be had
    return;
  }
  try {
    add_parts(target, registry, reader, all, progress, threads);
  } catch (const std::bad_alloc&) {
    stop_for_memory();  // the readers end before the log's book is put back as it was
    throw;
  }
}

log_parts log_parts_for(const log_bytes* bytes, int processors) {
  constexpr int MOST_THREADS = 10;
  constexpr long long LEAST_PART = 1 << 17;
  // Below this a log is read faster by one thread than the threads can be made and told.
  constexpr long long LEAST_LOG = 4LL << 20;
  return {bytes, std::clamp(processors, 1, MOST_THREADS), LEAST_PART, LEAST_LOG};
}
