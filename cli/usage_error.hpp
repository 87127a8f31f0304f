#pragma once

#include <string>
#include <string_view>

#include "CLI/CLI.hpp"

namespace qor_cli {

// The line of a usage error: "qor: error: MESSAGE".
std::string usage_error_line(std::string_view message);

// What a command-line parse error prints, its last line end left out: its usage error line, and for
// an error about the arguments a line that points to the help of the command it was found in ("qor"
// alone for the program's own arguments).
std::string parse_error_text(const CLI::Error& error, std::string_view command);

// The subcommand named by `argument`, if it looks like one but is unknown: the
// usage error line, with the most similar command name suggested when there
// is one close enough, and the hint to the help. Empty for a known command or an option.
std::string unknown_command_text(const CLI::App& program, std::string_view argument);

}  // namespace qor_cli
