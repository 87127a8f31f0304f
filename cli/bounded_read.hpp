#pragma once

#include <expected>
#include <string>

namespace qor_cli {

// What reading a descriptor to its end can fail with.
enum class ReadFailure { TooLarge, SystemError };

struct ReadError {
  ReadFailure failure;
  int error_number = 0;  // for SystemError
};

// Everything from the descriptor's current offset to its end, but never more
// than the largest document the parser takes: a longer input (or one without
// end, such as /dev/zero) stops the read with TooLarge.
std::expected<std::string, ReadError> read_to_end(int descriptor);

// The one line a read error becomes after "qor: NAME: ".
std::string read_error_text(const ReadError& error);

}  // namespace qor_cli
