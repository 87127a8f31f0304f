/*
 * Defines --extern and --externs and gathers their values into one set of texts. The entries of
 * the file go into the builder first, then the assignments in command line order. The first error
 * ends the gathering and comes back as a finished line for the caller to print. The texts are not
 * parsed as QOR here; DocumentParser does that.
 */
#include "extern_options.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "input_text.hpp"
#include "parser/extern_file.hpp"
#include "parser/utf8_validation.hpp"
#include "usage_error.hpp"

namespace qor_cli {
namespace {

std::expected<void, std::string> add_file_entries(const std::string& path,
                                                  zavuro::ExternTextsBuilder& texts) {
  std::expected<std::string, std::string> content = read_input_text(path);
  if (!content) {
    return std::unexpected(content.error());
  }
  std::expected<zavuro::ExternTexts, zavuro::ExternFileError> entries =
      zavuro::read_extern_file(*content);
  if (!entries) {
    return std::unexpected(usage_error_line(input_display_name(path) + entries.error().place +
                                            ": " + entries.error().message));
  }
  for (auto& [name, text] : *entries) {
    texts.assign(std::move(name), std::move(text));
  }
  return {};
}

std::expected<void, std::string> add_assignment(const std::string& assignment,
                                                zavuro::ExternTextsBuilder& texts) {
  // Checked first because the messages below quote the assignment, and invalid bytes should not be
  // echoed.
  if (zavuro::first_invalid_utf8(assignment)) {
    return std::unexpected(usage_error_line("an --extern value is not valid UTF-8"));
  }
  // The first '=' splits, so the text may hold more of them: "$a=b = c" gives the name "$a" and
  // the text "b = c".
  const std::size_t equals = assignment.find('=');
  if (equals == std::string::npos) {
    return std::unexpected(usage_error_line("--extern takes '$name=QOR TEXT', got: " + assignment));
  }
  std::string name = assignment.substr(0, equals);
  // An empty name fails this test too: "=5" gets the advice on quoting, while "x=5" gets "did you
  // mean '$x'".
  if (!name.starts_with('$')) {
    std::string message = "--extern '" + name + "=...': an extern name starts with '$'";
    // An empty name is what a shell leaves of "$name=..." in double quotes.
    message += name.empty() ? " (quote the option in single quotes so that the shell leaves "
                              "$name alone)"
                            : " (did you mean '$" + name + "'?)";
    return std::unexpected(usage_error_line(message));
  }
  texts.assign(std::move(name), assignment.substr(equals + 1));
  return {};
}

}  // namespace

void add_extern_options(CLI::App& command, ExternArguments& arguments) {
  // Without allow_extra_args(false) a vector option would go on taking values, and in `--extern
  // '$a=1' x.qor` the file would be read as a second assignment.
  command
      .add_option("--extern", arguments.assignments,
                  "Value of an extern variable, as '$name=QOR TEXT' (repeatable)")
      ->allow_extra_args(false)
      ->type_name("'$NAME=TEXT'");
  // The callback runs when a value is given, even an empty one, which the path string alone could
  // not tell from no option. It holds a reference, so `arguments` must live until parsing is done.
  command
      .add_option("--externs", arguments.file,
                  "JSON file with an object of extern variable names to QOR texts")
      ->each([&arguments](const std::string&) { arguments.file_given = true; })
      ->type_name("FILE");
}

std::expected<std::optional<zavuro::ExternTexts>, std::string> collect_extern_texts(
    const ExternArguments& arguments) {
  // An empty path would otherwise be taken for no --externs at all.
  if (arguments.file_given && arguments.file.empty()) {
    return std::unexpected(usage_error_line("--externs '': an empty path names no file"));
  }
  if (arguments.file.empty() && arguments.assignments.empty()) {
    // No set at all, as opposed to an empty one: DocumentParser then uses the plain parse, and
    // run_check skips the unused-value warning.
    return std::nullopt;
  }
  zavuro::ExternTextsBuilder texts;
  if (!arguments.file.empty()) {
    if (auto added = add_file_entries(arguments.file, texts); !added) {
      return std::unexpected(added.error());
    }
  }
  for (const std::string& assignment : arguments.assignments) {
    if (auto added = add_assignment(assignment, texts); !added) {
      return std::unexpected(added.error());
    }
  }
  return std::move(texts).finish();
}

}  // namespace qor_cli
