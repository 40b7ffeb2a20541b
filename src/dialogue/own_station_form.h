// The own station's data (menu entry O, with a log read): shown with the logs' figures, and
// changed and saved in OMAT.TXT on request.
#pragma once

#include "program_data.h"

class console;

// Reads OMAT.TXT of the current directory into data, when there is one.
void load_own_station_file(console& con, program_data& data);

// The own station's municipality: OMAT.TXT's, else the one the logs most often give; its
// current slot, or -1. from_log, when given, tells which.
int own_municipality_slot(const program_data& data, bool* from_log);

// The own station's call: OMAT.TXT's, else the one the logs most often give ("" for none).
const char* own_call(const program_data& data, bool* from_log);

void own_station_form(console& con, program_data& data);
