/*
 * Prepares the arguments and the allocator, then runs the program on the system console, whose
 * result becomes the exit code.
 */
#include "console/process.h"
#include "console/system_console.h"
#include "dialogue/startup.h"

namespace {

// The program with its arguments, for the run.
class kunnat_program final : public console_program {
 public:
  explicit kunnat_program(const program_arguments& arguments) : arguments_(arguments) {}
  int run(console& con) override { return run_program(con, arguments_); }

 private:
  program_arguments arguments_;
};

}  // namespace

int main(int argc, char** argv) {
  // Skips the program's name; an argc of 0 passes 0, not -1.
  program_arguments arguments = parse_arguments(argc > 0 ? argc - 1 : 0, argv + (argc > 0 ? 1 : 0));
  arguments.processors = usable_processors();
  tune_allocator(arguments.processors);
  // Copies arguments, so processors must be set before this.
  kunnat_program program(arguments);
  return run_on_system_console(program);
}
