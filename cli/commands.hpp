#pragma once

#include "CLI/CLI.hpp"

namespace qor_cli {

// Each command adds itself to the program as a subcommand whose callback runs
// it and stores its exit status in `status`.
void add_check_command(CLI::App& program, int& status);
void add_json_command(CLI::App& program, int& status);
void add_debug_command(CLI::App& program, int& status);
void add_extern_value_command(CLI::App& program, int& status);
void add_fmt_command(CLI::App& program, int& status);
void add_audit_command(CLI::App& program, int& status);
void add_lsp_command(CLI::App& program, int& status);

// The exit statuses of a command that reads one document (or value).
inline constexpr const char* kOneInputExitStatus =
    "Exit status: 0 valid, 1 invalid, 2 usage or I/O error, 3 internal fault.";

// Adds every command, in the order the help lists them.
void add_commands(CLI::App& program, int& status);

}  // namespace qor_cli
