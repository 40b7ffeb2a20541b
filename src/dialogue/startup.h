// Program start: the data files are read in a fixed order before the menu runs.
#pragma once

#include "dialogue/program_data.h"

class console;

// Prepares the screen and loads OHCS.TXT and then OHCAS.TXT (whose minimums are capped by the
// district counts of the first) into data. Returns current_count, or -1 when OHCS.TXT is
// missing.
int load_data(console& con, program_data& data);

// The whole program on a console, with data of its own; returns its exit status.
int run_program(console& con);
