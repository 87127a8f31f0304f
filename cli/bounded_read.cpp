/*
 * Reads a descriptor to its end into one string, refusing input over a size limit, and words the
 * failure for the command line.
 */
#include "bounded_read.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "base/input_size_limit.hpp"

namespace qor_cli {

std::expected<std::string, ReadError> read_to_end(int descriptor) {
  constexpr std::size_t kLargest = zavuro::kLargestInputBytes;
  std::string content;
  // A regular file tells its size: a too large one is refused without reading
  // it, a smaller one is read into one allocation.
  struct stat status{};
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
    if (static_cast<std::uintmax_t>(status.st_size) > kLargest) {
      return std::unexpected(ReadError{ReadFailure::TooLarge});
    }
    // The size is only a hint: the file may grow while it is read, so the loop below still checks
    // the limit itself.
    content.reserve(static_cast<std::size_t>(status.st_size));
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) {
        // A signal came before any byte was read, so trying again loses nothing.
        continue;
      }
      return std::unexpected(ReadError{ReadFailure::SystemError, errno});
    }
    if (count == 0) {
      return content;
    }
    // Subtracting cannot wrap, as `content` never exceeds kLargest; with 10 bytes of room left, a
    // chunk of 10 is kept and one of 11 refused.
    if (static_cast<std::size_t>(count) > kLargest - content.size()) {
      return std::unexpected(ReadError{ReadFailure::TooLarge});
    }
    content.append(buffer, static_cast<std::size_t>(count));
  }
}

std::string read_error_text(const ReadError& error) {
  if (error.failure == ReadFailure::TooLarge) {
    return "input is too large: 4 GiB or more";
  }
  return "read failed: " + std::error_code(error.error_number, std::generic_category()).message();
}

}  // namespace qor_cli
