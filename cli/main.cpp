#include <exception>
#include <new>
#include <string>

#include "CLI/CLI.hpp"
#include "commands.hpp"
#include "exit_status.hpp"
#include "output.hpp"
#include "usage_error.hpp"

namespace {

// The command a parse error belongs to, for the hint to its help: the one the
// command line names first; none for an error in the program's own arguments.
const CLI::App* command_of(const CLI::App& program, int argc, char** argv) {
  if (argc > 1) {
    for (const CLI::App* command : program.get_subcommands({})) {
      if (command->get_name() == argv[1]) {
        return command;
      }
    }
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qor_cli;
  CLI::App program("Check QOR degree-requirement files and show what they mean.", "qor");
  program.set_version_flag("-V,--version", std::string("qor ") + QOR_VERSION);
  program.require_subcommand(1);
  program.footer(
      "Exit status: 0 all valid, 1 an invalid document or value, 2 usage or I/O error\n"
      "(also when some files were invalid), 3 internal fault.");
  int status = kAllValid;
  add_commands(program, status);
  if (argc > 1) {
    if (std::string unknown = unknown_command_text(program, argv[1]); !unknown.empty()) {
      write_error_line(unknown);
      return kUsageOrIo;
    }
  }
  try {
    program.parse(argc, argv);
  } catch (const CLI::Success& request) {
    // Prints the help or the version.
    return program.exit(request) == 0 ? kAllValid : kUsageOrIo;
  } catch (const CLI::ParseError& error) {
    write_error_line(parse_error_text(error, command_of(program, argc, argv)));
    return kUsageOrIo;
  } catch (const std::bad_alloc&) {
    write_error_line("qor: out of memory");
    return kUsageOrIo;
  } catch (const std::exception& fault) {
    write_error_line(std::string("qor: internal fault: ") + fault.what());
    return kInternalFault;
  }
  if (!output_complete()) {
    write_error_line("qor: could not write the output");
    return kUsageOrIo;
  }
  return status;
}
