#include "extern_options.hpp"

#include <cstddef>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "input_text.hpp"
#include "parser/utf8_validation.hpp"

namespace qor_cli {
namespace {

// Extern texts in the order their names first came, with the place of each name.
class ExternTextsBuilder {
 public:
  void assign(std::string name, std::string text) {
    auto [place, added] = places_.try_emplace(name, texts_.size());
    if (added) {
      texts_.emplace_back(std::move(name), std::move(text));
    } else {
      texts_[place->second].second = std::move(text);
    }
  }

  zavuro::ExternTexts finish() && { return std::move(texts_); }

 private:
  zavuro::ExternTexts texts_;
  std::unordered_map<std::string, std::size_t> places_;
};

std::expected<void, std::string> add_file_entries(const std::string& path,
                                                  ExternTextsBuilder& texts) {
  std::expected<std::string, std::string> content = read_input_text(path);
  if (!content) {
    return std::unexpected(content.error());
  }
  const std::string lead = "qor: " + input_display_name(path) + ": ";
  // ordered_json keeps the file's order; a key given twice keeps its first
  // place and its last value.
  nlohmann::ordered_json object;
  try {
    object = nlohmann::ordered_json::parse(*content);
  } catch (const nlohmann::ordered_json::parse_error& error) {
    return std::unexpected(lead + "not valid JSON: " + error.what());
  }
  if (!object.is_object()) {
    return std::unexpected(lead + "expected a JSON object of variable names to QOR texts");
  }
  for (auto& [name, value] : object.items()) {
    if (!value.is_string()) {
      return std::unexpected(lead + "the value of \"" + name + "\" is not a string");
    }
    texts.assign(name, value.get<std::string>());
  }
  return {};
}

std::expected<void, std::string> add_assignment(const std::string& assignment,
                                                ExternTextsBuilder& texts) {
  if (zavuro::first_invalid_utf8(assignment)) {
    return std::unexpected("qor: an --extern value is not valid UTF-8");
  }
  const std::size_t equals = assignment.find('=');
  if (equals == std::string::npos) {
    return std::unexpected("qor: --extern takes '$name=QOR TEXT', got: " + assignment);
  }
  texts.assign(assignment.substr(0, equals), assignment.substr(equals + 1));
  return {};
}

}  // namespace

void add_extern_options(CLI::App& command, ExternArguments& arguments) {
  command
      .add_option("--extern", arguments.assignments,
                  "Value of an extern variable, as '$name=QOR TEXT' (repeatable)")
      ->allow_extra_args(false)
      ->type_name("'$NAME=TEXT'");
  command
      .add_option("--externs", arguments.file,
                  "JSON file with an object of extern variable names to QOR texts")
      ->type_name("FILE");
}

std::expected<std::optional<zavuro::ExternTexts>, std::string> collect_extern_texts(
    const ExternArguments& arguments) {
  if (arguments.file.empty() && arguments.assignments.empty()) {
    return std::nullopt;
  }
  ExternTextsBuilder texts;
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
