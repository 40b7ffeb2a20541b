#include "dialogue/startup.h"

#include <cstdio>

#include "console/console.h"
#include "data/certificates.h"
#include "data/register.h"
#include "dialogue/feedback.h"
#include "dialogue/menu.h"

namespace {
const int EXIT_MISSING_REGISTER = 3;
}

int load_data(console& con) {
  con.delay(1);
  con.select_text_mode();

  FILE* register_file = con.open_data_file("OHCS.TXT");
  if (register_file == nullptr) {
    con.print("OHCS.TXT kateissa\n");
    return -1;
  }
  load_municipalities(register_file);
  fclose(register_file);
  if (municipalities_truncated) {
    message_and_wait(con, "Luin vain 500 kuntaa, loput j\x84iv\x84t pois!");
  }
  con.print("Luin %d kuntaa\r\n", current_count + former_count);

  FILE* certificate_file = con.open_data_file("OHCAS.TXT");
  if (certificate_file == nullptr) {
    con.print("Tiedot todisteista puuttuvat\n\r");
  } else {
    load_certificates(certificate_file);
    fclose(certificate_file);
    if (certificates_truncated) {
      message_and_wait(con, "Luin vain 6 todisteen tiedot, loput j\x84iv\x84t pois!");
    }
  }
  con.print("Luin tiedot %d kuntatodisteesta\r\n\n", certificate_count);
  return current_count;
}

int run_program(console& con) {
  int count = load_data(con);
  if (count < 0) {
    con.write_error("Abnormal program termination\r\n");
    return EXIT_MISSING_REGISTER;
  }
  if (count > 0) {
    main_menu(con);
  }
  return 0;
}
