#pragma once

namespace qor_cli {

// The exit statuses of every command. A run that hits both invalid documents
// and usage or I/O errors exits with kUsageOrIo: the check did not see all of
// its input, so it has no verdict on the whole.
enum ExitStatus : int {
  kAllValid = 0,
  kInvalid = 1,
  kUsageOrIo = 2,
  // An invariant of the library was found broken: a bug, not a fault of the input.
  kInternalFault = 3,
};

}  // namespace qor_cli
