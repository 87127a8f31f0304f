/*
 * Adds the `debug` subcommand, which loads one document with its extern values and prints its
 * debug text.
 */
#include <memory>
#include <string>

#include "commands.hpp"
#include "debug_text/debug_text.hpp"
#include "exit_status.hpp"
#include "output.hpp"
#include "single_document.hpp"

namespace qor_cli {
namespace {

struct DebugArguments {
  std::string file;
  ExternArguments externs;
};

int run_debug(const DebugArguments& arguments) {
  auto document = load_document(arguments.file, arguments.externs);
  if (!document) {
    // The error of load_document is itself the exit status, so nothing is mapped or printed here.
    return document.error();
  }
  write_output(vazazade::debug_text(zavuro::ParseResult{*std::move(document)}) + "\n");
  return kAllValid;
}

}  // namespace

void add_debug_command(CLI::App& program, int& status) {
  auto arguments = std::make_shared<DebugArguments>();
  CLI::App* command = program.add_subcommand(
      "debug", "Print the debug text of a requirement file (what str() of the parsed QOR gives)");
  command->add_option("file", arguments->file, "QOR file ('-' for standard input)")
      ->required()
      ->type_name("FILE");
  add_extern_options(*command, arguments->externs);
  command->footer(kOneInputExitStatus);
  // Capturing the pointer by value keeps the arguments alive after this function returns; `status`
  // is only referenced and must outlive the callback.
  command->callback([arguments, &status] { status = run_debug(*arguments); });
}

}  // namespace qor_cli
