/*
 * Builds the lines that show an error to people, for the human and concise formats, from an
 * ErrorSummary. All of them get their place from place_prefix, so the form "a.qor:3:7: " is
 * decided once.
 */
#include "diagnostic_lines.hpp"

#include "hints/help_text.hpp"

namespace qor_cli {
namespace {

std::string place_prefix(const std::string& name, std::optional<std::size_t> line,
                         std::size_t column) {
  // Without a line the column is ignored, which is why shown_prefix can pass 0.
  if (!line) {
    return name + ": ";
  }
  return name + ":" + std::to_string(*line) + ":" + std::to_string(column) + ": ";
}

std::string shown_prefix(const std::string& name, const ErrorSummary& error) {
  const std::optional<ErrorLocation>& location = error.shown_location;
  return location ? place_prefix(name, location->line, location->column)
                  : place_prefix(name, std::nullopt, 0);
}

std::string hint_line(const std::string& name, const ErrorSummary& error) {
  // Dereferenced without a test: the caller must have made sure that there is a hint.
  const zavuro::Hint& hint = *error.hint;
  std::string prefix =
      hint.place ? place_prefix(name, hint.place->position.line, hint.place->position.column)
                 : shown_prefix(name, error);
  return prefix + "help: " + hint.message + "\n";
}

}  // namespace

std::string error_line(const std::string& name, const ErrorSummary& error) {
  return shown_prefix(name, error) + "error: " + error.headline;
}

std::string help_lines(const std::string& name, const ErrorSummary& error, bool all) {
  std::string lines;
  // With both helps present, `all` prints the plain words and then the hint, while the short form
  // prints the hint alone. With only one present, both forms print it.
  if (error.expected_help && (all || !error.hint)) {
    lines += shown_prefix(name, error) + "help: " + *error.expected_help + "\n";
  }
  if (error.hint) {
    lines += hint_line(name, error);
  }
  return lines;
}

std::string human_error_report(const std::string& name, const ErrorSummary& error) {
  return error_line(name, error) + "\n" + error.report + "\n" + help_lines(name, error, true);
}

std::string concise_error_report(const std::string& name, const ErrorSummary& error) {
  return shown_prefix(name, error) + error.message + "\n" + help_lines(name, error, false);
}

std::optional<std::string> help_text(const ErrorSummary& error) {
  return zavuro::preferred_help(error.hint, error.expected_help);
}

}  // namespace qor_cli
