/*
 * Adds the json subcommand: parsing the command line fills a shared set of arguments, and the
 * callback then loads the document, encodes it and writes it with a line end. A document that
 * fails to load gives its exit status through `status`, its error already printed.
 */
#include <memory>
#include <string>

#include "base/internal_fault.hpp"
#include "commands.hpp"
#include "exit_status.hpp"
#include "json/document_json.hpp"
#include "output.hpp"
#include "single_document.hpp"

namespace qor_cli {
namespace {

struct JsonArguments {
  std::string file;
  bool pretty = false;
  ExternArguments externs;
};

int run_json(const JsonArguments& arguments) {
  auto document = load_document(arguments.file, arguments.externs);
  if (!document) {
    return document.error();
  }
  std::expected<std::string, std::string> json = arguments.pretty
                                                     ? zavuro::encode_json_pretty(*document)
                                                     : zavuro::encode_json_compact(*document);
  if (!json) {
    // The document has already parsed, so a failed encoding is thrown as a fault instead of
    // becoming an exit status.
    throw zavuro::InternalFault(json.error());
  }
  write_output(*json + "\n");
  return kAllValid;
}

}  // namespace

void add_json_command(CLI::App& program, int& status) {
  // The options write into this object after this function has returned; the callback's copy of
  // the pointer keeps it alive until then.
  auto arguments = std::make_shared<JsonArguments>();
  CLI::App* command = program.add_subcommand("json", "Print the JSON of a requirement file");
  command->add_option("file", arguments->file, "QOR file ('-' for standard input)")
      ->required()
      ->type_name("FILE");
  command->add_flag("--pretty", arguments->pretty, "Indented, one member per line");
  add_extern_options(*command, arguments->externs);
  command->footer(kOneInputExitStatus);
  command->callback([arguments, &status] { status = run_json(*arguments); });
}

}  // namespace qor_cli
