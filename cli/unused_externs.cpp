#include "unused_externs.hpp"

#include <algorithm>

namespace qor_cli {

std::vector<std::string> undeclared_extern_names(
    const zavuro::ExternTexts& texts, const std::vector<std::vector<std::string>>& declared) {
  std::vector<std::string> undeclared;
  for (const auto& [name, text] : texts) {
    const bool somewhere =
        std::any_of(declared.begin(), declared.end(), [&](const std::vector<std::string>& names) {
          return std::find(names.begin(), names.end(), name) != names.end();
        });
    if (!somewhere) {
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
