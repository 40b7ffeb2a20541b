// Program start: the data files are read in a fixed order before the menu runs.
#pragma once

class console;

// Prepares the screen and loads OHCS.TXT and then OHCAS.TXT (whose minimums are capped by the
// district counts of the first). Returns current_count, or -1 when OHCS.TXT is missing.
int load_data(console& con);

// The whole program on a console; returns its exit status.
int run_program(console& con);
