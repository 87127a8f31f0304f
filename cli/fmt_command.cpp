/*
 * Expands the fmt arguments to inputs, formats them one after another and turns their outcomes
 * into a summary and an exit status. An input takes one of two routes: files are replaced in
 * place, while standard input and runs with --check or --diff only read and print. An input that
 * fails reports its own error and yields an outcome, so the later inputs still run. Formatted text
 * and diffs go to standard output, messages to standard error.
 */
#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "commands.hpp"
#include "exit_status.hpp"
#include "file_to_replace.hpp"
#include "fmt_summary.hpp"
#include "format/format_document.hpp"
#include "input_paths.hpp"
#include "input_text.hpp"
#include "interrupt_cleanup.hpp"
#include "output.hpp"
#include "replace_file.hpp"
#include "unified_diff.hpp"
#include "usage_error.hpp"

namespace qor_cli {
namespace {

struct FmtArguments {
  std::vector<std::string> paths;
  bool check = false;
  bool diff = false;
  bool verbose = false;
  bool quiet = false;

  bool read_only() const { return check || diff; }
};

// The text the formatter takes: a file's text without a UTF-8 byte-order mark
// at its start, which formatting drops.
std::string_view without_byte_order_mark(std::string_view text) {
  // Only the view moves on, by three bytes. The callers compare the result with their full text,
  // mark included, so a file whose sole difference is the mark counts as Reformatted.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) {
    text.remove_prefix(kByteOrderMark.size());
  }
  return text;
}

// How one input fared (with --check or --diff, Reformatted is "would be"); the
// run's exit status is the worst of them.
using Outcome = FmtOutcome;

// Tested from worst to mildest, so one Failed among many Reformatted gives kUsageOrIo even with
// --check. Reformatted alone gives kInvalid when only looking and kAllValid after a real rewrite.
int exit_status(const std::vector<Outcome>& outcomes, bool read_only) {
  auto any = [&](Outcome outcome) {
    return std::find(outcomes.begin(), outcomes.end(), outcome) != outcomes.end();
  };
  if (any(Outcome::Faulted)) {
    return kInternalFault;
  }
  if (any(Outcome::Failed)) {
    return kUsageOrIo;
  }
  return read_only && any(Outcome::Reformatted) ? kInvalid : kAllValid;
}

// Formats one file in place: it is opened once, and what was read is what
// gets replaced.
Outcome format_file_in_place(const InputPath& input, bool verbose) {
  // A path from a directory walk was resolved then, so a link met now is refused; a path named by
  // the user may be a link. Messages keep the name as given.
  std::expected<FileToReplace, std::string> file = open_file_to_replace(
      input.argument, input.resolved_path.value_or(input.argument),
      input.resolved_path ? PathResolution::AlreadyResolved : PathResolution::FollowLinks);
  if (!file) {
    write_error_line(file.error());
    return Outcome::Failed;
  }
  std::expected<std::string, std::string> text = read_file_to_replace(*file);
  if (text) {
    text = validated_input_text(std::move(*text), input.argument);
  }
  if (!text) {
    write_error_line(text.error());
    return Outcome::Failed;
  }
  std::expected<std::string, zavuro::QORError> formatted =
      zavuro::format_document(without_byte_order_mark(*text));
  if (!formatted) {
    write_error_line("qor: " + input.argument + ": does not parse, left unchanged");
    write_error_line(zavuro::report_text(formatted.error()));
    return Outcome::Failed;
  }
  // Returning here keeps a file already in canonical layout from being written at all.
  if (*formatted == *text) {
    return Outcome::Unchanged;
  }
  if (std::expected<void, std::string> written = replace_file(*file, *text, *formatted); !written) {
    write_error_line(written.error());
    return Outcome::Failed;
  }
  if (verbose) {
    write_error_line("reformatted " + input.argument);
  }
  return Outcome::Reformatted;
}

// Standard input, or any input with --check or --diff: only read.
Outcome format_read_only(const std::string& argument, const FmtArguments& arguments) {
  const std::string name = input_display_name(argument);
  std::expected<std::string, std::string> text = read_input_text(argument);
  if (!text) {
    write_error_line(text.error());
    return Outcome::Failed;
  }
  std::expected<std::string, zavuro::QORError> formatted =
      zavuro::format_document(without_byte_order_mark(*text));
  if (!formatted) {
    write_error_line("qor: " + name + ": does not parse, left unchanged");
    write_error_line(zavuro::report_text(formatted.error()));
    return Outcome::Failed;
  }
  const Outcome outcome = *formatted != *text ? Outcome::Reformatted : Outcome::Unchanged;
  if (arguments.read_only()) {
    if (arguments.diff) {
      write_output(unified_diff(name, *text, *formatted));
    }
    // --quiet drops the name but not the diff, which was already written.
    if (outcome == Outcome::Reformatted && !arguments.quiet) {
      write_error_line("would reformat " + name);
    }
    return outcome;
  }
  // Written even when nothing changed, since a filter's reader expects the whole text.
  write_output(*formatted);
  if (outcome == Outcome::Reformatted && arguments.verbose) {
    write_error_line("reformatted " + name);
  }
  return outcome;
}

// Standard input has no file to replace, so it takes the read-only route even without --check or
// --diff.
Outcome format_input(const InputPath& input, const FmtArguments& arguments) {
  if (arguments.read_only() || input.argument == kStandardInputArgument) {
    return format_read_only(input.argument, arguments);
  }
  return format_file_in_place(input, arguments.verbose);
}

// Keeps an exception inside the input that raised it, so the remaining inputs are still formatted.
// std::bad_alloc derives from std::exception and must be caught first; otherwise running out of
// memory would count as an internal fault and raise the exit status.
Outcome format_input_guarded(const InputPath& input, const FmtArguments& arguments) {
  const std::string& argument = input.argument;
  try {
    return format_input(input, arguments);
  } catch (const std::bad_alloc&) {
    write_error_line("qor: " + input_display_name(argument) + ": out of memory");
    return Outcome::Failed;
  } catch (const std::exception& fault) {
    write_error_line("qor: " + input_display_name(argument) + ": internal fault: " + fault.what());
    return Outcome::Faulted;
  }
}

int run_fmt(const FmtArguments& arguments) {
  // Refused before any input is opened: the first read takes standard input to its end and leaves
  // nothing for a second.
  if (std::count(arguments.paths.begin(), arguments.paths.end(), kStandardInputArgument) > 1) {
    write_error_line(usage_error_line("standard input ('-') can be given only once"));
    return kUsageOrIo;
  }
  const InputPaths inputs = expand_input_paths(arguments.paths);
  report_input_problems(inputs, arguments.verbose);
  // Comes before the first replacement; a run with --check or --diff replaces nothing and goes
  // without.
  if (!arguments.read_only()) {
    install_interrupt_cleanup();
  }
  std::vector<Outcome> file_outcomes;
  file_outcomes.reserve(inputs.inputs.size());
  for (const InputPath& input : inputs.inputs) {
    file_outcomes.push_back(format_input_guarded(input, arguments));
  }
  // Formatting standard input to standard output is a filter, as in an
  // editor: it reports nothing but its errors.
  const bool filter_only = !arguments.read_only() && arguments.paths.size() == 1 &&
                           arguments.paths[0] == kStandardInputArgument;
  if (!arguments.quiet && !filter_only) {
    write_error_line(fmt_summary(file_outcomes, arguments.read_only()));
  }
  // Each directory error counts as one Failed here but is not in the summary. With one unreadable
  // subdirectory and three files unchanged, the summary says "3 files left unchanged" while the
  // run returns kUsageOrIo.
  std::vector<Outcome> outcomes(inputs.errors.size(), Outcome::Failed);
  outcomes.insert(outcomes.end(), file_outcomes.begin(), file_outcomes.end());
  return exit_status(outcomes, arguments.read_only());
}

}  // namespace

void add_fmt_command(CLI::App& program, int& status) {
  // The options write into this object during parsing and the callback reads it afterwards, so the
  // callback shares its ownership.
  auto arguments = std::make_shared<FmtArguments>();
  CLI::App* command = program.add_subcommand(
      "fmt",
      "Rewrite requirement files in the canonical layout (see docs/formatting.md in the "
      "source tree)");
  command
      ->add_option("paths", arguments->paths,
                   "QOR files, directories (every *.qor file below them) or '-' (standard input "
                   "to standard output)")
      ->required();
  command->add_flag("--check", arguments->check,
                    "Change nothing; name the files that are not formatted and exit with 1 if any");
  command->add_flag("--diff", arguments->diff,
                    "Like --check, but print a unified diff for each file that is not formatted");
  CLI::Option* verbose =
      command->add_flag("-v,--verbose", arguments->verbose,
                        "Also name each file reformatted, and the links below a directory skipped "
                        "because they lead out of it");
  // CLI11 rejects a command line with both flags, so run_fmt never sees quiet and verbose
  // together.
  command->add_flag("-q,--quiet", arguments->quiet, "Print only errors: no file names, no summary")
      ->excludes(verbose);
  command->footer(
      "Exit status: 0 formatted, 1 with --check or --diff: a file is not formatted, 2 a file does\n"
      "not parse, cannot be read or written, or was left unchanged to keep it safe (changed while\n"
      "being formatted, not a regular file, several hard links, read-only), or a usage error,\n"
      "3 internal fault.");
  command->callback([arguments, &status] { status = run_fmt(*arguments); });
}

}  // namespace qor_cli
