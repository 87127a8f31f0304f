#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qor_cli {

// One input of a command that takes files and directories: how it is named,
// and for a file found below a directory the path it was resolved to then.
struct InputPath {
  std::string argument;
  std::optional<std::string> resolved_path;
};

struct InputPaths {
  std::vector<InputPath> inputs;
  // One line each, "qor: PATH: ...", for directories that could not be read.
  std::vector<std::string> errors;
  // One line each, for links that were skipped (shown with --verbose).
  std::vector<std::string> skipped;
};

// The inputs the arguments name: files as given, "-" as it is, and every
// *.qor file below a directory, in path order. Below a directory, hidden
// files and directories (names starting with '.') are passed over, and so
// are the files git ignores when the directory lies in a git work tree; a
// subdirectory that cannot be read is an error of its own while the rest is
// still walked; links to directories are not followed; a link to a file is
// taken only if the file lies inside the directory given, and each file is
// taken once however many links lead to it.
InputPaths expand_input_paths(const std::vector<std::string>& arguments);

// Writes the errors of `inputs` to standard error, and with `verbose` the
// links that were skipped.
void report_input_problems(const InputPaths& inputs, bool verbose);

}  // namespace qor_cli
