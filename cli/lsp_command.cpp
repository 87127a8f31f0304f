#include "commands.hpp"
#include "stdio_server.hpp"

namespace qor_cli {

void add_lsp_command(CLI::App& program, int& status) {
  CLI::App* command = program.add_subcommand(
      "lsp", "Run the language server for editors, on standard input and output");
  // Editors pass --stdio; the server speaks on standard input and output only.
  command->add_flag("--stdio")->description("Talk over standard input and output (the default)");
  command->footer(
      "Exit status: 0 at exit after shutdown, 1 at exit or the end of input without shutdown, 2 "
      "usage or I/O error, 3 internal fault.");
  command->callback([&status] { status = qor_lsp::serve_stdio(); });
}

}  // namespace qor_cli
