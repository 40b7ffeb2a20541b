#include "dialogue/startup.h"

#include <cstdio>

#include "console/console.h"
#include "dialogue/feedback.h"
#include "dialogue/menu.h"

namespace {

const int EXIT_MISSING_REGISTER = 3;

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

int run_program(console& con) {
  program_data data{};
  int count = load_data(con, data);
  if (count < 0) {
    // The C library's words for an abnormal end, which DOS users saw in English.
    con.write_error("Abnormal program termination\r\n");
    return EXIT_MISSING_REGISTER;
  }
  if (count > 0) {
    main_menu(con, data);
  }
  return 0;
}
