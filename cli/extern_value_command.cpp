/*
 * Checks one QOR value given as an argument and prints its debug text. Registration stores a
 * callback; parsing the command line runs it, and the result travels back through the caller's
 * exit status.
 */
#include <memory>
#include <string>

#include "commands.hpp"
#include "debug_text/debug_text.hpp"
#include "exit_status.hpp"
#include "output.hpp"
#include "parser/pipeline.hpp"
#include "parser/utf8_validation.hpp"
#include "usage_error.hpp"

namespace qor_cli {
namespace {

int run_extern_value(const std::string& text) {
  // Checked before parsing, because bad bytes count as a usage error, not as an invalid value.
  if (zavuro::first_invalid_utf8(text)) {
    write_error_line(usage_error_line("the value is not valid UTF-8"));
    return kUsageOrIo;
  }
  std::expected<zavuro::VarValue, zavuro::QORError> value = zavuro::parse_var_value(text);
  if (!value) {
    write_error_line(zavuro::report_text(value.error()));
    return kInvalid;
  }
  write_output(vazazade::debug_text(*value) + "\n");
  return kAllValid;
}

}  // namespace

void add_extern_value_command(CLI::App& program, int& status) {
  // Shared with the callback, which needs the text after this function returns.
  auto text = std::make_shared<std::string>();
  CLI::App* command = program.add_subcommand(
      "extern-value", "Check the QOR text of an extern value and print its debug text");
  command->add_option("text", *text, "The value's QOR text, e.g. '3-5' or 'CLASS(MATH 1234)'")
      ->required();
  command->footer(kOneInputExitStatus);
  command->callback([text, &status] { status = run_extern_value(*text); });
}

}  // namespace qor_cli
