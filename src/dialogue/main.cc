/*
 * Runs the program on the system console and returns its result.
 */
#include "console/system_console.h"
#include "dialogue/startup.h"

int main() {
  return run_on_system_console(run_program);
}
