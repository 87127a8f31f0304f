#include "usage_error.hpp"

#include <optional>
#include <string>
#include <vector>

#include "base/suggestions.hpp"

namespace qor_cli {
namespace {

// Below this, a name shares too little with what was typed to be suggested.
constexpr double kLeastSuggestedSimilarity = 0.7;

std::string help_hint(std::string_view command) {
  return "For more information, run '" + std::string(command) + " --help'.";
}

// CLI11 writes its messages as sentences; a usage error line reads better
// starting in small letters and without the full stop.
std::string as_clause(std::string message) {
  while (!message.empty() && (message.back() == '\n' || message.back() == '.')) {
    message.pop_back();
  }
  if (message.size() > 1 && message[0] >= 'A' && message[0] <= 'Z' &&
      !(message[1] >= 'A' && message[1] <= 'Z')) {
    message[0] = static_cast<char>(message[0] - 'A' + 'a');
  }
  return message;
}

// " (did you mean 'PREFIXNAME'?)" for the name most like `argument`, if it is
// like enough; else nothing.
std::string suggestion(std::string_view argument, const std::vector<std::string>& names,
                       std::string_view prefix = "") {
  const std::vector<std::string_view> candidates(names.begin(), names.end());
  std::optional<std::string_view> nearest = zavuro::rank_suggestion(argument, candidates);
  if (!nearest ||
      !(zavuro::jaro_winkler_similarity(argument, *nearest) > kLeastSuggestedSimilarity)) {
    return {};
  }
  return " (did you mean '" + std::string(prefix) + std::string(*nearest) + "'?)";
}

}  // namespace

std::string usage_error_line(std::string_view message) {
  return "qor: error: " + std::string(message);
}

std::string parse_error_text(const CLI::Error& error, const CLI::App* command) {
  std::string line = usage_error_line(as_clause(error.what()));
  const std::string_view unexpected = "the following argument was not expected: ";
  const std::size_t found = line.find(unexpected);
  const std::string argument =
      found == std::string::npos ? "" : line.substr(found + unexpected.size());
  if (command != nullptr && argument.starts_with("--")) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command->get_options()) {
      for (const std::string& name : option->get_lnames()) {
        names.push_back(name);
      }
    }
    // Compared without the dashes, which every long option shares.
    line += suggestion(std::string_view(argument).substr(2), names, "--");
  }
  return line + '\n' + help_hint(command == nullptr ? "qor" : "qor " + command->get_name());
}

std::string unknown_command_text(const CLI::App& program, std::string_view argument) {
  if (argument.empty() || argument.starts_with('-')) {
    return {};
  }
  std::vector<std::string> names;
  for (const CLI::App* command : program.get_subcommands({})) {
    names.push_back(command->get_name());
  }
  for (const std::string& name : names) {
    if (name == argument) {
      return {};
    }
  }
  return usage_error_line("unknown command '" + std::string(argument) + "'") +
         suggestion(argument, names) + '\n' + help_hint("qor");
}

}  // namespace qor_cli
