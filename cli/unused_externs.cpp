#include "unused_externs.hpp"

#include <string_view>
#include <unordered_set>

namespace qor_cli {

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
  return "qor: warning: " + document + ": " + name + " has a value but no extern declaration";
}

std::string unused_extern_warning(const std::string& name, std::size_t document_count) {
  return "qor: warning: " + name + " has a value but none of the " +
         std::to_string(document_count) + " files declares it extern";
}

}  // namespace qor_cli
