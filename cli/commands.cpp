/*
 * Registers the subcommands by calling a table of functions with one shared signature; a new
 * command joins the program through an entry there.
 */
#include "commands.hpp"

namespace qor_cli {

void add_commands(CLI::App& program, int& status) {
  using Registration = void (*)(CLI::App&, int&);
  constexpr Registration kCommands[] = {
      add_check_command, add_json_command,  add_debug_command, add_extern_value_command,
      add_fmt_command,   add_audit_command, add_lsp_command,
  };
  for (Registration add_command : kCommands) {
    add_command(program, status);
  }
}

}  // namespace qor_cli
