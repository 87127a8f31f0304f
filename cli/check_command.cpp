/*
 * Runs the `check` subcommand: it turns the options into extern values and a list of inputs,
 * checks the inputs in parallel and then prints the results in input order. Each parallel call
 * writes only its own slots of `files` and `declared`, while the parser is shared and only read.
 * What goes wrong with one input becomes that input's status, so the others are still checked. The
 * exit status is worked out at the end from all statuses together with the problems met while
 * expanding paths.
 */
#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "check_report.hpp"
#include "commands.hpp"
#include "document_parsing.hpp"
#include "exit_status.hpp"
#include "extern_options.hpp"
#include "input_paths.hpp"
#include "input_text.hpp"
#include "later_error_summary.hpp"
#include "output.hpp"
#include "parallel_for.hpp"
#include "parser/declared_externs.hpp"
#include "unused_externs.hpp"
#include "usage_error.hpp"

namespace qor_cli {
namespace {

struct CheckArguments {
  std::vector<std::string> files;
  bool verbose = false;
  bool quiet = false;
  bool all_errors = false;
  std::string format = "human";
  ExternArguments externs;
};

// Checks one input; when the run has extern values, also notes in `declared`
// the names the document declares extern, if its text parses.
// With `all_errors`, every error of an invalid document is summarized.
CheckedFile check_file(const InputPath& input, const DocumentParser& parser, bool with_externs,
                       bool all_errors, std::optional<std::vector<std::string>>& declared) {
  // The status starts as Valid, so the paths below set it only when something goes wrong.
  CheckedFile file;
  file.name = input_display_name(input.argument);
  try {
    std::expected<std::string, std::string> text = read_input_text(input.argument);
    if (!text) {
      file.status = CheckedFile::Status::Unreadable;
      // This text is already a whole line for standard error, so it gets no prefix, unlike the
      // problems built in the handlers below.
      file.problem = text.error();
      return file;
    }
    if (with_externs) {
      // An unreadable input never gets here, so its slot stays empty and silences the unused-value
      // warning for the whole run.
      declared = zavuro::declared_extern_names(*text);
    }
    if (all_errors) {
      std::vector<PlacedFailure> failures = parser.all_errors(*text);
      if (!failures.empty()) {
        file.status = CheckedFile::Status::Invalid;
        // The first is summarized exactly as without every error asked for.
        file.error = summarize(failures.front().failure, *text);
        LaterErrorSummaries later(*text);
        // Starts at 1 because the first failure is summarized above. std::get cannot throw here: a
        // bad extern value is returned as the only failure, so later ones are errors of the
        // document.
        for (std::size_t index = 1; index < failures.size(); ++index) {
          const PlacedFailure& failure = failures[index];
          file.later_errors.push_back(later.summarize(std::get<zavuro::QORError>(failure.failure),
                                                      failure.statement_begin,
                                                      failure.statement_end));
        }
      }
      return file;
    }
    auto document = parser.parse(*text);
    if (!document) {
      file.status = CheckedFile::Status::Invalid;
      file.error = summarize(document.error(), *text);
    }
  } catch (const std::bad_alloc&) {
    // Running out of memory counts as an input that was not checked (exit status 2), not as an
    // internal fault. This handler must stay before the next one, which would catch std::bad_alloc
    // too.
    file.status = CheckedFile::Status::Unreadable;
    file.problem = "qor: " + file.name + ": out of memory";
  } catch (const std::exception& fault) {
    // Keeping the exception here also stops it from leaving the parallel loop, so the other inputs
    // still get their results.
    file.status = CheckedFile::Status::Faulted;
    file.problem = "qor: " + file.name + ": internal fault: " + fault.what();
  }
  return file;
}

// The gravest status wins, whatever the order of the files: one invalid and one unreadable file
// give 2, and a faulted one among them gives 3. No files at all give kAllValid.
int exit_status(const std::vector<CheckedFile>& files) {
  auto any = [&](CheckedFile::Status status) {
    return std::any_of(files.begin(), files.end(),
                       [&](const CheckedFile& file) { return file.status == status; });
  };
  if (any(CheckedFile::Status::Faulted)) {
    return kInternalFault;
  }
  if (any(CheckedFile::Status::Unreadable)) {
    return kUsageOrIo;
  }
  return any(CheckedFile::Status::Invalid) ? kInvalid : kAllValid;
}

// Warns of the values given for names no document declares extern: by name
// for one document, for the run as a whole for several, and only when every
// document could be read and parsed, so that none of them is left unknown.
void warn_of_unused_externs(const zavuro::ExternTexts& texts, const std::vector<CheckedFile>& files,
                            const std::vector<std::optional<std::vector<std::string>>>& declared) {
  std::vector<std::vector<std::string>> known;
  for (const std::optional<std::vector<std::string>>& names : declared) {
    if (!names) {
      return;
    }
    known.push_back(*names);
  }
  for (const std::string& name : undeclared_extern_names(texts, known)) {
    write_error_line(files.size() == 1 ? unused_extern_warning(name, files[0].name)
                                       : unused_extern_warning(name, files.size()));
  }
}

int run_check(const CheckArguments& arguments) {
  // The inputs are read in parallel, so two '-' arguments would compete for the bytes of one
  // stream.
  if (std::count(arguments.files.begin(), arguments.files.end(), kStandardInputArgument) > 1) {
    write_error_line(usage_error_line("standard input ('-') can be given only once"));
    return kUsageOrIo;
  }
  // A malformed option ends the run here, before any input is read. A value whose QOR text does
  // not parse passes this point and is reported as the error of every document that is parsed.
  auto extern_texts = collect_extern_texts(arguments.externs);
  if (!extern_texts) {
    write_error_line(extern_texts.error());
    return kUsageOrIo;
  }
  const DocumentParser parser(*extern_texts);
  // The option accepts four names only, so the last branch stands for "human".
  const CheckFormat format = arguments.format == "json"      ? CheckFormat::Json
                             : arguments.format == "github"  ? CheckFormat::Github
                             : arguments.format == "concise" ? CheckFormat::Concise
                                                             : CheckFormat::Human;

  const InputPaths inputs = expand_input_paths(arguments.files);
  report_input_problems(inputs, arguments.verbose);
  // Both vectors get their full size before the loop: the calls assign elements by index, and
  // nothing may grow or move while they run.
  std::vector<CheckedFile> files(inputs.inputs.size());
  std::vector<std::optional<std::vector<std::string>>> declared(files.size());
  parallel_for(files.size(), [&](std::size_t i) {
    files[i] = check_file(inputs.inputs[i], parser, extern_texts->has_value(), arguments.all_errors,
                          declared[i]);
  });
  // This tests the optional inside the expected, which is empty when neither extern option was
  // given; the expected itself was checked above.
  if (*extern_texts && !files.empty() && !arguments.quiet) {
    warn_of_unused_externs(**extern_texts, files, declared);
  }

  for (const CheckedFile& file : files) {
    write_output(file_output(file, format, arguments.verbose, arguments.all_errors));
    if (!file.problem.empty()) {
      write_error_line(file.problem);
    }
  }
  // JSON output is one object per line, and a summary line would break a reader that parses each
  // line.
  if (format != CheckFormat::Json && !arguments.quiet) {
    write_output(summary_line(files));
  }
  if (!inputs.errors.empty()) {
    // Path problems have no entry in `files`, so exit_status cannot see them. The maximum lifts 0
    // or 1 to 2 and leaves 3 as it is, which relies on the numeric order of the statuses.
    return std::max(exit_status(files), static_cast<int>(kUsageOrIo));
  }
  return exit_status(files);
}

}  // namespace

void add_check_command(CLI::App& program, int& status) {
  // The options write into this struct while the command line is parsed, after this function has
  // returned. The callback's copy of the pointer keeps it alive until then; `status` is held by
  // reference and must outlive the parsing too.
  auto arguments = std::make_shared<CheckArguments>();
  CLI::App* command = program.add_subcommand(
      "check", "Check requirement files; print the report of each invalid one");
  command
      ->add_option("files", arguments->files,
                   "QOR files, directories (every *.qor file below them) or '-' (standard input)")
      ->required()
      ->type_name("FILE");
  CLI::Option* verbose = command->add_flag("-v,--verbose", arguments->verbose,
                                           "Also print a line for each valid file");
  // Giving both flags is a parse error, so run_check need not settle which of them wins.
  command
      ->add_flag("-q,--quiet", arguments->quiet,
                 "Print only the reports of invalid files and errors, no summary")
      ->excludes(verbose);
  command->add_flag("--all-errors", arguments->all_errors,
                    "Show every error of each invalid file, not only the first");
  command
      ->add_option("--format", arguments->format,
                   "human (default), concise (FILE:LINE:COL: MESSAGE and a help line per invalid "
                   "file), json (a JSON object per file, one per line) or github (GitHub "
                   "Actions annotations)")
      ->check(CLI::IsMember({"human", "concise", "json", "github"}).description(""))
      ->type_name("FORMAT");
  add_extern_options(*command, arguments->externs);
  command->callback([arguments, &status] { status = run_check(*arguments); });
}

}  // namespace qor_cli
