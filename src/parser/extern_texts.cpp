/*
 * Collects the texts supplied for extern variables, parses them into values and sums their bytes.
 * The parse stops at the first text that fails and returns the variable's name with the error, so
 * the values parsed before it are dropped.
 */
#include "parser/extern_texts.hpp"

#include <utility>

#include "stack/enough_stack.hpp"

namespace zavuro {

void ExternTextsBuilder::assign(std::string name, std::string text) {
  // The map holds positions, not pointers, since the vector may move its entries as it grows.
  // Assigning $a, $b, $a leaves $a at position 0 with its second text.
  auto [place, added] = places_.try_emplace(name, texts_.size());
  if (added) {
    texts_.emplace_back(std::move(name), std::move(text));
  } else {
    texts_[place->second].second = std::move(text);
  }
}

std::string extern_failure_lead(const std::string& name) {
  return "Error parsing extern value for " + name + ": ";
}

std::string report_text(const ExternTextError& failure) {
  return extern_failure_lead(failure.name) + report_text(failure.error);
}

namespace {

std::expected<ExternalValues, ExternTextError> parse_each(const ExternTexts& texts) {
  ExternalValues externals;
  externals.reserve(texts.size());
  for (const auto& [name, text] : texts) {
    std::expected<VarValue, QORError> value = parse_var_value(text);
    if (!value) {
      return std::unexpected(ExternTextError{name, std::move(value.error())});
    }
    externals.insert_or_assign(name, *std::move(value));
  }
  return externals;
}

}  // namespace

// One check for all the texts, so that a short stack starts one thread for
// them rather than one for each.
std::expected<ExternalValues, ExternTextError> parse_extern_texts(const ExternTexts& texts) {
  return with_enough_stack([&] { return parse_each(texts); });
}

std::size_t extern_text_bytes(const ExternTexts& texts) {
  std::size_t bytes = 0;
  for (const auto& entry : texts) {
    // Only the texts count, not the names.
    bytes += entry.second.size();
  }
  return bytes;
}

}  // namespace zavuro
