#include "interrupt_cleanup.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>

namespace qor_cli {
namespace {

constexpr std::array kInterrupts = {SIGINT, SIGTERM, SIGHUP};

// Read by the handler: only plain values, written while the signals wait.
volatile std::sig_atomic_t temporary_registered = 0;
int temporary_directory = -1;
char temporary_name[64] = {};

extern "C" void remove_temporary_and_reraise(int signal_number) {
  if (temporary_registered != 0) {
    ::unlinkat(temporary_directory, temporary_name, 0);
  }
  // SA_RESETHAND put back the default action; the signal, held while this
  // handler runs, ends the program as soon as it returns.
  ::raise(signal_number);
}

sigset_t interrupt_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : kInterrupts) {
    sigaddset(&set, signal_number);
  }
  return set;
}

}  // namespace

void install_interrupt_cleanup() {
  for (const int signal_number : kInterrupts) {
    struct sigaction current{};
    if (::sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action{};
    action.sa_handler = remove_temporary_and_reraise;
    action.sa_flags = SA_RESETHAND;
    action.sa_mask = interrupt_set();
    ::sigaction(signal_number, &action, nullptr);
  }
}

InterruptsHeld::InterruptsHeld() {
  const sigset_t set = interrupt_set();
  ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

InterruptsHeld::~InterruptsHeld() {
  ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void register_temporary(int directory, std::string_view name) {
  if (name.size() >= sizeof temporary_name) {
    return;
  }
  std::fill(std::begin(temporary_name), std::end(temporary_name), '\0');
  std::copy(name.begin(), name.end(), temporary_name);
  temporary_directory = directory;
  temporary_registered = 1;
}

void forget_temporary() {
  temporary_registered = 0;
}

}  // namespace qor_cli
