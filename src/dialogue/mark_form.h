// Menu entry M, with a log read: the user gives the municipalities that the logs lack, call by
// call, and the program keeps them in MERKITYT.ADI, which it reads at start after the logs.
#pragma once

#include "program_data.h"

class console;

// Reads MERKITYT.ADI of the current directory, when there is one, and gives its
// municipalities to the contacts of the logs; says how many marks it read.
void load_marks_file(console& con, program_data& data);

void mark_form(console& con, program_data& data);
