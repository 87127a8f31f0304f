/*
 * Creates a file under a fresh random name and removes it again unless it is kept. The flag for
 * the destructor and the registration for the interrupt handler are set and cleared together, so
 * both agree on whether the name is still to be removed.
 */
#include "temporary_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string_view>

#include "interrupt_cleanup.hpp"

namespace qor_cli {
namespace {

// Short, so that it fits beside a file whose own name is as long as a name
// can be.
std::string random_name() {
  constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device source;
  // Both bounds are inclusive, hence the minus one: 62 characters give 0 to 61.
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  std::string name = ".qor-fmt-";
  for (int count = 0; count < 10; ++count) {
    name += kLetters[pick(source)];
  }
  return name;
}

}  // namespace

TemporaryFile::TemporaryFile(int directory) : directory_(directory) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name_ = random_name();
    // Held from before the file exists until it is registered; a signal in between would leave it
    // behind.
    const InterruptsHeld held;
    descriptor_ = FileDescriptor(
        ::openat(directory_, name_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
    if (descriptor_.is_open()) {
      present_ = true;
      register_temporary(directory_, name_);
      return;
    }
    // O_EXCL makes a taken name fail with EEXIST, which is worth another name; other errors end
    // the attempts with errno set for the caller.
    if (errno != EEXIST) {
      return;
    }
  }
}

TemporaryFile::~TemporaryFile() {
  if (present_) {
    const InterruptsHeld held;
    ::unlinkat(directory_, name_.c_str(), 0);
    forget_temporary();
  }
}

int TemporaryFile::close() {
  // Released first, so that the wrapper does not close the same number again.
  const int descriptor = descriptor_.release();
  return descriptor < 0 || ::close(descriptor) == 0 ? 0 : errno;
}

// Does not hold the interrupts itself: the caller must hold them from the rename to this call, or
// the handler could unlink whatever file has the name by then.
void TemporaryFile::keep() {
  if (present_) {
    forget_temporary();
    present_ = false;
  }
}

}  // namespace qor_cli
