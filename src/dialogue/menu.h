// The main menu: one key chooses a report, a not-yet-programmed entry or the end.
#pragma once

#include "program_data.h"

class console;

// Runs until the user quits with X or Esc.
int main_menu(console& con, program_data& data);
