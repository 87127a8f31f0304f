/*
 * Builds the command line, runs the chosen subcommand and turns the outcome into the exit status.
 * Subcommands run inside the parse call through their callbacks, so what they throw is caught
 * here.
 */
#include <exception>
#include <new>
#include <string>

#include "CLI/CLI.hpp"
#include "commands.hpp"
#include "exit_status.hpp"
#include "output.hpp"

int main(int argc, char** argv) {
  using namespace qor_cli;
  CLI::App program("Check QOR degree-requirement files and show what they mean.", "qor");
  program.set_version_flag("--version", std::string("qor ") + QOR_VERSION);
  program.require_subcommand(1);
  program.footer(
      "Exit status: 0 all valid, 1 an invalid document or value, 2 usage or I/O error\n"
      "(also when some files were invalid), 3 internal fault.");
  int status = kAllValid;
  add_commands(program, status);
  try {
    program.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Prints the help, the version or the usage error.
    return program.exit(error) == 0 ? kAllValid : kUsageOrIo;
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, which would report an internal fault
    // instead.
    write_error_line("qor: out of memory");
    return kUsageOrIo;
  } catch (const std::exception& fault) {
    write_error_line(std::string("qor: internal fault: ") + fault.what());
    return kInternalFault;
  }
  // Buffered output may fail only when flushed, so this comes last and overrides even a successful
  // status.
  if (!output_complete()) {
    write_error_line("qor: could not write the output");
    return kUsageOrIo;
  }
  return status;
}
