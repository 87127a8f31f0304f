#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "check_report.hpp"
#include "commands.hpp"
#include "document_parsing.hpp"
#include "exit_status.hpp"
#include "extern_options.hpp"
#include "input_text.hpp"
#include "output.hpp"
#include "parallel_for.hpp"

namespace qor_cli {
namespace {

struct CheckArguments {
  std::vector<std::string> files;
  bool verbose = false;
  std::string format = "human";
  ExternArguments externs;
};

CheckedFile check_file(const std::string& argument, const DocumentParser& parser) {
  CheckedFile file;
  file.name = input_display_name(argument);
  try {
    std::expected<std::string, std::string> text = read_input_text(argument);
    if (!text) {
      file.status = CheckedFile::Status::Unreadable;
      file.problem = text.error();
      return file;
    }
    auto document = parser.parse(*text);
    if (!document) {
      file.status = CheckedFile::Status::Invalid;
      file.error = summarize(document.error(), *text);
    }
  } catch (const std::bad_alloc&) {
    file.status = CheckedFile::Status::Unreadable;
    file.problem = "qor: " + file.name + ": out of memory";
  } catch (const std::exception& fault) {
    file.status = CheckedFile::Status::Faulted;
    file.problem = "qor: " + file.name + ": internal fault: " + fault.what();
  }
  return file;
}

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

int run_check(const CheckArguments& arguments) {
  if (std::count(arguments.files.begin(), arguments.files.end(), kStandardInputArgument) > 1) {
    write_error_line("qor: standard input ('-') can be given only once");
    return kUsageOrIo;
  }
  auto extern_texts = collect_extern_texts(arguments.externs);
  if (!extern_texts) {
    write_error_line(extern_texts.error());
    return kUsageOrIo;
  }
  const DocumentParser parser(*extern_texts);
  const CheckFormat format = arguments.format == "json"      ? CheckFormat::Json
                             : arguments.format == "github"  ? CheckFormat::Github
                             : arguments.format == "concise" ? CheckFormat::Concise
                                                             : CheckFormat::Human;

  std::vector<CheckedFile> files(arguments.files.size());
  parallel_for(files.size(),
               [&](std::size_t i) { files[i] = check_file(arguments.files[i], parser); });

  for (const CheckedFile& file : files) {
    write_output(file_output(file, format, arguments.verbose));
    if (!file.problem.empty()) {
      write_error_line(file.problem);
    }
  }
  if (format != CheckFormat::Json) {
    write_output(summary_line(files));
  }
  return exit_status(files);
}

}  // namespace

void add_check_command(CLI::App& program, int& status) {
  auto arguments = std::make_shared<CheckArguments>();
  CLI::App* command = program.add_subcommand(
      "check", "Check requirement files; print the report of each invalid one");
  command->add_option("files", arguments->files, "QOR files to check ('-' for standard input)")
      ->required()
      ->type_name("FILE");
  command->add_flag("-v,--verbose", arguments->verbose, "Also print a line for each valid file");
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
