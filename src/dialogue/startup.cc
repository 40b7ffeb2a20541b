#include "dialogue/startup.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "console/console.h"
#include "dialogue/feedback.h"
#include "dialogue/mark_form.h"
#include "dialogue/menu.h"
#include "dialogue/own_station_form.h"
#include "report/paged_output.h"
#include "text/ascii.h"
#include "text/cp437.h"
#include "text/utf8.h"

#ifndef KUNNAT_VERSION
#define KUNNAT_VERSION "?"
#endif

namespace {

const int EXIT_MISSING_REGISTER = 3;

const char USAGE[] =
    "K\x84ytt\x94: kunnat [LOKI.ADI ...]\r\n"
    "\r\n"
    "Lukee nykyisest\x84 hakemistosta kuntaluettelon OHCS.TXT ja todisteiden vaatimukset\r\n"
    "OHCAS.TXT ja tulostaa valikosta kuntaluettelon, entisten kuntien luettelon ja\r\n"
    "todistevaatimukset kirjoittimelle tai tiedostoon. Jos komentorivill\x84 on aseman\r\n"
    "lokitiedostoja (ADIF, ADI-muoto), ne luetaan k\x84ynnistett\x84"
    "ess\x84, ja valikon\r\n"
    "Workkimistiedot kertoo, kuinka pitk\x84ll\x84 kukin todiste on. Ilman niit\x84 luetaan\r\n"
    "lokit, jotka OMAT.TXT:n rivi Lokit nime\x84\x84.\r\n"
    "\r\n"
    "  --help     t\x84m\x84 ohje\r\n"
    "  --version  ohjelman versio\r\n";

// The messages of a cut file, with the limits that cut it.
void tell_what_was_left_out(console& con, const char* format, int limit) {
  char message[80];
  snprintf(message, sizeof message, format, limit);
  message_and_wait(con, message);
}

}  // namespace

int load_data(console& con, program_data& data) {
  // A 1 ms delay before anything else, as the program has always started: on DOS the first
  // delay readied the timing that the beep's 50 ms use. Here it keeps the start-up's order.
  con.delay(1);
  con.select_text_mode();

  FILE* register_file = con.open_data_file("OHCS.TXT");
  if (register_file == nullptr) {
    // A bare LF, as DOS wrote it: the English line of the abnormal end follows on stderr.
    con.print("OHCS.TXT kateissa\n");
    return -1;
  }
  load_municipalities(data.registry, register_file);
  fclose(register_file);
  if (data.registry.truncated) {
    tell_what_was_left_out(con, "Luin vain %d kuntaa, loput j\x84iv\x84t pois!",
                           MAX_MUNICIPALITIES);
  }
  const municipality_register& registry = data.registry;
  con.print("Luin %d kuntaa\r\n", registry.current_count + registry.former_count);

  FILE* certificate_file = con.open_data_file("OHCAS.TXT");
  if (certificate_file == nullptr) {
    // LF CR, not CR LF: the order the program has always written, which the screen shows
    // alike.
    con.print("Tiedot todisteista puuttuvat\n\r");
  } else {
    load_certificates(data.requirements, registry, certificate_file);
    fclose(certificate_file);
    if (data.requirements.truncated) {
      tell_what_was_left_out(con, "Luin vain %d todisteen tiedot, loput j\x84iv\x84t pois!",
                             MAX_CERTIFICATES);
    }
  }
  // CR LF LF: the count lines stay above one empty line when no menu follows.
  con.print("Luin tiedot %d kuntatodisteesta\r\n\n", data.requirements.certificate_count);
  return registry.current_count;
}

namespace {

// A log's name as the screen and the report show it: where it is too long, its end, which
// names the file.
void log_display_name(const char* path, char* name, size_t capacity) {
  std::vector<char> whole(strlen(path) + 1);
  cp437_display_name(path, whole.data(), whole.size());
  size_t length = strlen(whole.data());
  if (length < capacity) {
    copy_bounded(name, capacity, whole.data());
    return;
  }
  const char ELLIPSIS[] = "...";
  size_t kept = capacity - sizeof ELLIPSIS;
  snprintf(name, capacity, "%s%s", ELLIPSIS, whole.data() + length - kept);
}

// A copied OMAT.TXT (the sample's) is not to be taken for the user's own station.
void tell_another_call(console& con, const program_data& data, const log_book& book) {
  char text[START_NOTE_CAPACITY + LOG_CALL_CAPACITY + OWN_TEXT_CAPACITY];
  if (another_call_note(data.own, book, text, sizeof text)) {
    con.print("%s\r\n", text);
  }
}

// What the user is to know of why a log could not be opened, after its name.
const char* why_not_read(open_problem problem) {
  switch (problem) {
    case open_problem::not_found:
      return ": tiedostoa ei ole";
    case open_problem::no_permission:
      return ": ei lukuoikeutta";
    case open_problem::directory:
      return ": se on hakemisto";
    case open_problem::not_regular:
      return ": se ei ole tavallinen tiedosto";
    case open_problem::other:
      break;
  }
  return "";
}

// A log's trouble: told at once, a key to be pressed, and kept as a note under the menu.
void tell_log_trouble(console& con, program_data& data, const char* message, const char* note) {
  message_and_wait(con, message);
  con.print("\r\n");
  add_start_note(data.start, note);
}

// A log's bytes as the storage reads them at any place, for reading a long log in parts.
class log_file_bytes final : public log_bytes {
 public:
  log_file_bytes(console& con, FILE* stream) : con_(con), stream_(stream) {}
  // Whether the storage can read the stream so: a read of no bytes tells.
  bool readable() const {
    unsigned char unused = 0;
    return con_.read_log_at(stream_, 0, &unused, 0) == 0;
  }
  size_t read_at(long long offset, unsigned char* into, size_t size) const override {
    long long got = con_.read_log_at(stream_, offset, into, size);
    return got > 0 ? static_cast<size_t>(got) : 0;
  }

 private:
  console& con_;
  FILE* stream_;
};

// Reads the logs named on the command line into book, each followed by its start-up line.
// Returns how many could be read.
int load_logs(console& con, const program_arguments& arguments, program_data& data,
              log_book& book) {
  clear_log_book(book, std::time(nullptr));
  // The own municipality of OMAT.TXT is that of every contact whose log names none.
  load_own_station_file(con, data);
  int own = data.own.municipality;
  set_station_municipality(book, data.registry,
                           own < 0 ? -1 : current_slot_of_number(data.registry, own));
  file_identity read_files[MAX_LOG_FILES];
  bool known[MAX_LOG_FILES] = {};
  int read = 0;
  for (int i = 0; i < arguments.log_count; i++) {
    if (i == arguments.options_end) {
      continue;
    }
    if (read == MAX_LOG_FILES) {
      tell_what_was_left_out(con, "Luin vain %d lokitiedostoa, loput j\x84iv\x84t pois!",
                             MAX_LOG_FILES);
      char note[LOG_NAME_CAPACITY + 64];  // add_start_note cuts it to the screen
      snprintf(note, sizeof note, "Luin vain %d lokitiedostoa, loput j\x84iv\x84t pois",
               MAX_LOG_FILES);
      add_start_note(data.start, note);
      break;
    }
    char name[LOG_NAME_CAPACITY];
    log_display_name(arguments.logs[i], name, sizeof name);
    FILE* log = con.open_log_file(arguments.logs[i]);
    if (log == nullptr) {
      const char* why = why_not_read(con.log_file_problem(arguments.logs[i]));
      char message[LOG_NAME_CAPACITY + 80];
      char note[LOG_NAME_CAPACITY + 64];  // add_start_note cuts it to the screen
      snprintf(message, sizeof message, "Lokitiedoston '%s' lukeminen ei onnistu%s!", name, why);
      snprintf(note, sizeof note, "Lokia '%s' en voinut lukea%s", name, why);
      tell_log_trouble(con, data, message, note);
      continue;
    }
    // A file named twice (LOKI.ADI ./LOKI.ADI) is read once.
    file_identity identity{};
    bool identified = con.identify(log, identity);
    bool seen = false;
    for (int j = 0; j < read && identified; j++) {
      seen = seen || (known[j] && read_files[j].device == identity.device &&
                      read_files[j].file == identity.file);
    }
    if (seen) {
      fclose(log);
      con.print("Lokitiedosto %s on jo luettu\r\n", name);
      continue;
    }
    log_file_bytes bytes(con, log);
    int records =
        read_log(book, data.registry, log, name,
                 log_parts_for(bytes.readable() ? &bytes : nullptr, arguments.processors));
    fclose(log);
    if (records == LOG_OUT_OF_MEMORY) {
      char message[LOG_NAME_CAPACITY + 64];
      char note[LOG_NAME_CAPACITY + 64];  // add_start_note cuts it to the screen
      snprintf(message, sizeof message,
               "Lokitiedoston '%s' lukeminen ei onnistunut: muisti ei riit\x84", name);
      snprintf(note, sizeof note, "Lokia '%s' en voinut lukea: muisti ei riitt\x84nyt", name);
      tell_log_trouble(con, data, message, note);
      continue;
    }
    if (records == LOG_IS_ADX) {
      char message[LOG_NAME_CAPACITY + 64];
      char note[LOG_NAME_CAPACITY + 64];  // add_start_note cuts it to the screen
      snprintf(message, sizeof message,
               "Lokitiedosto %s on ADX-muotoa; vie loki ADI-muodossa (.adi)!", name);
      snprintf(note, sizeof note, "Lokitiedosto %s on ADX-muotoa: vie se ADI-muodossa", name);
      tell_log_trouble(con, data, message, note);
      continue;
    }
    const log_file_summary& summary = book.files[book.file_count - 1];
    con.print("Luin %d %s tiedostosta %s, kunta tiedossa %d yhteydess\x84\r\n", records,
              word_for(records, "yhteyden", "yhteytt\x84"), name, summary.identified);
    if (summary.read_failed) {
      char message[LOG_NAME_CAPACITY + 80];
      char note[LOG_NAME_CAPACITY + 64];  // add_start_note cuts it to the screen
      snprintf(message, sizeof message,
               "Lokitiedoston '%s' lukeminen keskeytyi virheeseen tietueen %d j\x84lkeen", name,
               summary.failed_after);
      snprintf(note, sizeof note, "Lokin '%s' luku keskeytyi tietueen %d j\x84lkeen", name,
               summary.failed_after);
      tell_log_trouble(con, data, message, note);
    }
    read_files[read] = identity;
    known[read] = identified;
    read++;
  }
  if (!finish_log_book(book, finish_threads_worth(book, arguments.processors))) {
    message_and_wait(con, "Lokien laskeminen ei onnistunut: muisti ei riit\x84");
    con.print("\r\n");
    return 0;
  }
  tell_another_call(con, data, book);
  return read;
}

}  // namespace

program_arguments parse_arguments(int count, const char* const* arguments) {
  program_arguments parsed{};
  parsed.logs = arguments;
  parsed.log_count = count;
  for (int i = 0; i < count; i++) {
    const char* argument = arguments[i];
    if (strcmp(argument, "--") == 0) {
      parsed.options_end = i;  // what follows is a log, whatever its name
      break;
    }
    if (strcmp(argument, "--help") == 0) {
      parsed.help = true;
    } else if (strcmp(argument, "--version") == 0) {
      parsed.version = true;
    } else if (argument[0] == '-' && parsed.unknown_option == nullptr) {
      parsed.unknown_option = argument;
    }
  }
  return parsed;
}

int run_program(console& con) {
  return run_program(con, program_arguments{});
}

int run_program(console& con, const program_arguments& arguments) {
  if (arguments.unknown_option != nullptr) {
    char option[LOG_NAME_CAPACITY];
    cp437_display_name(arguments.unknown_option, option, sizeof option);
    char message[LOG_NAME_CAPACITY + 40];
    snprintf(message, sizeof message, "kunnat: tuntematon valitsin %s\r\n\r\n", option);
    con.write_error(message);
    con.write_error(USAGE);
    return EXIT_USAGE;
  }
  if (arguments.help) {
    con.write(USAGE, sizeof USAGE - 1);
    return 0;
  }
  if (arguments.version) {
    con.print("kunnat %s\r\n", KUNNAT_VERSION);
    return 0;
  }
  program_data data{};
  int count = load_data(con, data);
  if (count < 0) {
    // The C library's words for an abnormal end, which DOS users saw in English.
    con.write_error("Abnormal program termination\r\n");
    return EXIT_MISSING_REGISTER;
  }
  int named_logs = arguments.log_count - (arguments.options_end >= 0 ? 1 : 0);
  // Started without logs (from an icon, say), the program reads those that OMAT.TXT names;
  // logs named on the command line go instead of them.
  program_arguments own_logs = arguments;
  char paths[OWN_LOGS_MAX][OWN_LOGS_CAPACITY];
  const char* names[OWN_LOGS_MAX];
  if (count > 0 && named_logs == 0) {
    load_own_station_file(con, data);
    own_logs.log_count = own_log_paths(data.own, paths, OWN_LOGS_MAX);
    own_logs.options_end = -1;
    for (int i = 0; i < own_logs.log_count; i++) {
      names[i] = paths[i];
    }
    own_logs.logs = names;
    named_logs = own_logs.log_count;
  }
  if (count > 0 && named_logs > 0) {
    if (load_logs(con, own_logs, data, data.book) > 0) {
      data.logs_read = true;
      load_marks_file(con, data);
    }
  }
  if (count > 0) {
    main_menu(con, data);
  }
  return 0;
}
