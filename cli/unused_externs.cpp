#include "unused_externs.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "base/echoed_text.hpp"

namespace qor_cli {
namespace {

bool is_variable_name(std::string_view name) {
  const auto is_letter = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  };
  const auto is_letter_or_digit = [&](char c) { return is_letter(c) || (c >= '0' && c <= '9'); };
  return name.size() >= 2 && name[0] == '$' && is_letter(name[1]) &&
         std::all_of(name.begin() + 2, name.end(), is_letter_or_digit);
}

// A name as the input gave it when it is a variable's name of a length a
// message may echo, else as a JSON string, cut and with what does not print
// escaped: a name no document could declare may hold anything.
std::string shown_name(const std::string& name) {
  return is_variable_name(name) && name.size() <= zavuro::kEchoedCharacters
             ? name
             : zavuro::echoed_json_string(name);
}

}  // namespace

std::vector<std::string> undeclared_extern_names(
    const zavuro::ExternTexts& texts, const std::vector<std::vector<std::string>>& declared) {
  std::unordered_set<std::string_view> declared_somewhere;
  for (const std::vector<std::string>& names : declared) {
    declared_somewhere.insert(names.begin(), names.end());
  }
  std::vector<std::string> undeclared;
  for (const auto& [name, text] : texts) {
    if (!declared_somewhere.contains(name)) {
      undeclared.push_back(name);
    }
  }
  return undeclared;
}

std::string unused_extern_warning(const std::string& name, const std::string& document) {
  return "qor: warning: " + document + ": " + shown_name(name) +
         " has a value but no extern declaration";
}

std::string unused_extern_warning(const std::string& name, std::size_t document_count) {
  return "qor: warning: " + shown_name(name) + " has a value but none of the " +
         std::to_string(document_count) + " files declares it extern";
}

}  // namespace qor_cli
