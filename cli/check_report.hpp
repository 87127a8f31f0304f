#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "error_summary.hpp"

namespace qor_cli {

enum class CheckFormat : std::uint8_t { Human, Concise, Json, Github };

// The result of checking one input.
struct CheckedFile {
  enum class Status : std::uint8_t { Valid, Invalid, Unreadable, Faulted };

  std::string name;
  Status status = Status::Valid;
  ErrorSummary error;  // for Invalid: the first error
  // With every error asked for: those after the first.
  std::vector<ErrorSummary> later_errors;
  std::string problem;  // for Unreadable and Faulted: one line for standard error
};

// What one file's result prints on standard output (possibly nothing). With
// `all_errors`, each error of an invalid file is shown as the first is, and
// the JSON object also lists them all in "errors".
std::string file_output(const CheckedFile& file, CheckFormat format, bool verbose,
                        bool all_errors = false);

// The closing line of the human and GitHub formats, e.g.
// "checked 3 files: 2 valid, 1 invalid".
std::string summary_line(const std::vector<CheckedFile>& files);

}  // namespace qor_cli
