/*
 * Defines the `audit` subcommand, from its options to its exit status. `add_audit_command` binds
 * the options to one shared argument object, and once the command line is parsed, the callback
 * hands that object to `run_audit`. There the arguments are checked first, then the document,
 * record and catalog are loaded in that order, and the audit runs only when all of them are good.
 * Each failure returns the usage status before any result is written; otherwise the status carries
 * the verdict.
 */
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "audit/audit.hpp"
#include "commands.hpp"
#include "exit_status.hpp"
#include "input_text.hpp"
#include "output.hpp"
#include "single_document.hpp"
#include "usage_error.hpp"

namespace qor_cli {
namespace {

// The option parser writes straight into these fields, so the initial values are what an absent
// option means.
struct AuditArguments {
  std::string file;
  std::string record;
  std::string catalog;
  // Tells an absent `--catalog` from one given as an empty string, since `catalog` is empty in
  // both cases.
  bool catalog_given = false;
  bool share = false;
  std::string format = "human";
  ExternArguments externs;
};

// Colour only for a person at a terminal, and never when NO_COLOR is set to
// anything but the empty string.
bool colour_wanted() {
  const char* no_colour = std::getenv("NO_COLOR");
  // `NO_COLOR=0` turns colour off, while `NO_COLOR=` leaves it on. The null test must come before
  // the dereference.
  return ::isatty(STDOUT_FILENO) == 1 && (no_colour == nullptr || *no_colour == '\0');
}

int run_audit(const AuditArguments& arguments) {
  // Each comparison adds 0 or 1. With `-` as both file and record the sum is 2 and the command
  // stops, because the first read would use up the input and leave nothing for the second.
  const int standard_inputs = (arguments.file == kStandardInputArgument) +
                              (arguments.record == kStandardInputArgument) +
                              (arguments.catalog == kStandardInputArgument);
  if (standard_inputs > 1) {
    write_error_line(usage_error_line("standard input ('-') can be given only once"));
    return kUsageOrIo;
  }
  // An empty path would otherwise read as a file of that name, or be taken
  // for no catalog at all.
  for (const auto& [option, path, given] :
       {std::tuple{"--record", &arguments.record, true},
        std::tuple{"--catalog", &arguments.catalog, arguments.catalog_given}}) {
    if (given && path->empty()) {
      write_error_line(usage_error_line(std::string(option) + " '': an empty path names no file"));
      return kUsageOrIo;
    }
  }
  // An invalid document is a usage error here: the audit has no verdict.
  auto document = load_document(arguments.file, arguments.externs);
  if (!document) {
    return kUsageOrIo;
  }
  std::expected<std::string, std::string> record_text = read_input_text(arguments.record);
  if (!record_text) {
    write_error_line(record_text.error());
    return kUsageOrIo;
  }
  // Stays without a value when no catalog was given, which `read_record` receives as such and not
  // as an empty text.
  std::optional<std::string> catalog_text;
  if (arguments.catalog_given) {
    std::expected<std::string, std::string> read = read_input_text(arguments.catalog);
    if (!read) {
      write_error_line(read.error());
      return kUsageOrIo;
    }
    catalog_text = *std::move(read);
  }
  auto record = zavuro::audit::read_record(*record_text, catalog_text);
  if (!record) {
    write_error_line("qor: " + record.error().message);
    return kUsageOrIo;
  }

  zavuro::audit::AuditOptions options;
  options.share = arguments.share;
  const zavuro::audit::AuditResult result = zavuro::audit::run_audit(*document, *record, options);
  // The option's check admits only "human" and "json", so the other branch is the report. The JSON
  // gets its line end here and never asks about colour.
  if (arguments.format == "json") {
    write_output(zavuro::audit::audit_json(result, *document, *record) + "\n");
  } else {
    write_output(zavuro::audit::audit_report(result, *document, *record, colour_wanted()));
  }
  // An unmet requirement is a verdict, not an error: the full result is already written when this
  // status is returned.
  return result.satisfied ? kAllValid : kInvalid;
}

}  // namespace

void add_audit_command(CLI::App& program, int& status) {
  // The options keep references into this object and the callback runs after this function has
  // returned, so the callback's copy of the pointer keeps it alive.
  auto arguments = std::make_shared<AuditArguments>();
  CLI::App* command = program.add_subcommand(
      "audit",
      "Audit a student record against a requirement file: which requirements it meets, which "
      "courses count where, what is missing");
  command->add_option("file", arguments->file, "QOR file ('-' for standard input)")
      ->required()
      ->type_name("FILE");
  command
      ->add_option("--record", arguments->record,
                   "The student record, JSON: {\"courses\": [...], \"placements\": [...]}")
      ->required()
      ->type_name("RECORD");
  CLI::Option* catalog =
      command
          ->add_option("--catalog", arguments->catalog,
                       "A catalog, JSON: course texts to their tags, dists and repeatable flag")
          ->type_name("CATALOG");
  command->add_flag("--share", arguments->share,
                    "A course may count toward several top-level requirements");
  command
      ->add_option("--format", arguments->format,
                   "human (default: a report) or json (the result, one line)")
      ->check(CLI::IsMember({"human", "json"}).description(""))
      ->type_name("FORMAT");
  add_extern_options(*command, arguments->externs);
  command->footer(
      "Exit status: 0 every requirement satisfied (in progress included), 1 some not, 2 usage or "
      "I/O error or an invalid document or record, 3 internal fault.");
  // `status` is captured by reference and must outlive the parsing. The count is known only after
  // parsing, so it is stored here, before `run_audit` relies on it.
  command->callback([arguments, catalog, &status] {
    arguments->catalog_given = catalog->count() > 0;
    status = run_audit(*arguments);
  });
}

}  // namespace qor_cli
