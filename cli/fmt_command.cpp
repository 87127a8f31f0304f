#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "commands.hpp"
#include "exit_status.hpp"
#include "format/format_document.hpp"
#include "input_text.hpp"
#include "output.hpp"
#include "replace_file.hpp"
#include "unified_diff.hpp"

namespace qor_cli {
namespace {

struct FmtArguments {
  std::vector<std::string> paths;
  bool check = false;
  bool diff = false;
};

// How one input fared; the run's exit status is the worst of them.
enum class Outcome { Formatted, Unformatted, Failed, Faulted };

int exit_status(const std::vector<Outcome>& outcomes) {
  auto any = [&](Outcome outcome) {
    return std::find(outcomes.begin(), outcomes.end(), outcome) != outcomes.end();
  };
  if (any(Outcome::Faulted)) {
    return kInternalFault;
  }
  if (any(Outcome::Failed)) {
    return kUsageOrIo;
  }
  return any(Outcome::Unformatted) ? kInvalid : kAllValid;
}

// The inputs the arguments name: files as given, "-" as it is, and every
// *.qor file below a directory, in path order.
std::expected<std::vector<std::string>, std::string> expand_paths(
    const std::vector<std::string>& arguments) {
  std::vector<std::string> inputs;
  for (const std::string& argument : arguments) {
    std::error_code error;
    if (argument == kStandardInputArgument || !std::filesystem::is_directory(argument, error)) {
      inputs.push_back(argument);
      continue;
    }
    std::vector<std::string> found;
    std::filesystem::recursive_directory_iterator entries(argument, error);
    for (; !error && entries != std::filesystem::recursive_directory_iterator();
         entries.increment(error)) {
      if (entries->is_regular_file(error) && entries->path().extension() == ".qor") {
        found.push_back(entries->path().string());
      }
    }
    if (error) {
      return std::unexpected("qor: " + argument + ": " + error.message());
    }
    std::sort(found.begin(), found.end());
    inputs.insert(inputs.end(), found.begin(), found.end());
  }
  return inputs;
}

Outcome format_input(const std::string& argument, const FmtArguments& arguments) {
  const std::string name = input_display_name(argument);
  std::expected<std::string, std::string> text = read_input_text(argument);
  if (!text) {
    write_error_line(text.error());
    return Outcome::Failed;
  }
  std::expected<std::string, zavuro::QORError> formatted = zavuro::format_document(*text);
  if (!formatted) {
    write_error_line("qor: " + name + ": does not parse, left unchanged");
    write_error_line(zavuro::report_text(formatted.error()));
    return Outcome::Failed;
  }
  const bool standard_input = argument == kStandardInputArgument;
  const bool changes = *formatted != *text;
  if (arguments.check || arguments.diff) {
    if (arguments.diff) {
      write_output(unified_diff(name, *text, *formatted));
    } else if (changes) {
      write_output(name + "\n");
    }
    return changes ? Outcome::Unformatted : Outcome::Formatted;
  }
  if (standard_input) {
    write_output(*formatted);
  } else if (changes) {
    if (std::expected<void, std::string> written = replace_file(argument, *formatted); !written) {
      write_error_line(written.error());
      return Outcome::Failed;
    }
  }
  return Outcome::Formatted;
}

Outcome format_input_guarded(const std::string& argument, const FmtArguments& arguments) {
  try {
    return format_input(argument, arguments);
  } catch (const std::bad_alloc&) {
    write_error_line("qor: " + input_display_name(argument) + ": out of memory");
    return Outcome::Failed;
  } catch (const std::exception& fault) {
    write_error_line("qor: " + input_display_name(argument) + ": internal fault: " + fault.what());
    return Outcome::Faulted;
  }
}

int run_fmt(const FmtArguments& arguments) {
  if (std::count(arguments.paths.begin(), arguments.paths.end(), kStandardInputArgument) > 1) {
    write_error_line("qor: standard input ('-') can be given only once");
    return kUsageOrIo;
  }
  std::expected<std::vector<std::string>, std::string> inputs = expand_paths(arguments.paths);
  if (!inputs) {
    write_error_line(inputs.error());
    return kUsageOrIo;
  }
  std::vector<Outcome> outcomes;
  outcomes.reserve(inputs->size());
  for (const std::string& input : *inputs) {
    outcomes.push_back(format_input_guarded(input, arguments));
  }
  return exit_status(outcomes);
}

}  // namespace

void add_fmt_command(CLI::App& program, int& status) {
  auto arguments = std::make_shared<FmtArguments>();
  CLI::App* command = program.add_subcommand(
      "fmt", "Rewrite requirement files in the canonical layout (see docs/formatting.md)");
  command
      ->add_option("paths", arguments->paths,
                   "QOR files, directories (every *.qor file below them) or '-' (standard input "
                   "to standard output)")
      ->required();
  command->add_flag("--check", arguments->check,
                    "Change nothing; list the files that are not formatted and exit with 1 if any");
  command->add_flag("--diff", arguments->diff,
                    "Like --check, but print a unified diff for each file that is not formatted");
  command->footer(
      "Exit status: 0 formatted, 1 with --check or --diff: a file is not formatted, 2 a file does\n"
      "not parse or cannot be read or written, or a usage error, 3 internal fault.");
  command->callback([arguments, &status] { status = run_fmt(*arguments); });
}

}  // namespace qor_cli
