#pragma once

#include <string>
#include <string_view>

#include "CLI/CLI.hpp"

namespace qor_cli {

// The line of a usage error: "qor: error: MESSAGE".
std::string usage_error_line(std::string_view message);

// What a command-line parse error prints, its last line end left out: its
// usage error line, then a line that points to the help of `command`, where
// the error was found (of the program itself when null). An unknown option
// gets the most similar long option of that command suggested.
std::string parse_error_text(const CLI::Error& error, const CLI::App* command);

// The subcommand named by `argument`, if it looks like one but is unknown: the
// usage error line, with the most similar command name suggested when there
// is one close enough, and the hint to the help. Empty for a known command or
// an option.
std::string unknown_command_text(const CLI::App& program, std::string_view argument);

}  // namespace qor_cli
