// The system's console: its storage beside its terminal, for the run.

#include "console/system_console.h"

#include "console/storage/replace_file.h"
#include "console/system_storage.h"
#include "console/terminal/system_terminal.h"

namespace {

// The storage is made on the terminal and ends before it, whichever way the run ends: a file
// being replaced is then left as it was.
class storage_on_terminal final : public terminal_program {
 public:
  explicit storage_on_terminal(console_program& program) : program_(program) {}
  int run(system_terminal& screen) override {
    try {
      system_storage files(screen);
      console view(screen, files);
      return program_.run(view);
    } catch (const run_ended& ended) {
      return ended.status;
    }
  }

 private:
  console_program& program_;
};

}  // namespace

int run_on_system_console(console_program& program) {
  storage_on_terminal both(program);
  // A signal that ends the run at once leaves a file being replaced as it was.
  return run_on_system_terminal(both, remove_unfinished_replacement);
}
