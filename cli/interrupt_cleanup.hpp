#pragma once

#include <signal.h>

#include <string_view>

namespace qor_cli {

// Removes the temporary file being written when SIGINT, SIGTERM or SIGHUP
// ends the program, then lets the signal end it as it would have. One
// temporary at a time: the one written by this thread.

// Installs the handlers, except for a signal the program was started with
// ignored (as under nohup), which stays ignored.
void install_interrupt_cleanup();

// While one of these lives, the three signals wait, so that creating,
// registering, renaming and unregistering a temporary is not torn apart.
class InterruptsHeld {
 public:
  InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
  ~InterruptsHeld();

 private:
  sigset_t previous_{};
};

// The temporary `name` in the directory `directory` is removed on an
// interrupt from now on, until forget_temporary. `name` is short (it fits the
// handler's buffer; longer ones are not registered).
void register_temporary(int directory, std::string_view name);
void forget_temporary();

}  // namespace qor_cli
