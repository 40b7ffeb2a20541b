#include "console/system_console.h"
#include "dialogue/startup.h"

int main(int argc, char** argv) {
  static program_arguments arguments;
  arguments = parse_arguments(argc > 0 ? argc - 1 : 0, argv + (argc > 0 ? 1 : 0));
  return run_on_system_console([](console& con) { return run_program(con, arguments); });
}
