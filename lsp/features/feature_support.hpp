#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "feature_request.hpp"
#include "source_index/source_index.hpp"

namespace qor_lsp {

// The byte offset of params.position, or InvalidParams when it is missing or
// not a position.
std::expected<std::size_t, FeatureError> request_offset(const FeatureRequest& request);

// The variable token at `offset` (a cursor on it or right after it).
const zavuro::VariableOccurrence* variable_at(const zavuro::SourceIndex& index, std::size_t offset);

// Every occurrence of name number `name`, bindings and uses, in text order.
std::vector<const zavuro::VariableOccurrence*> occurrences_of_name(const zavuro::SourceIndex& index,
                                                                   std::uint32_t name);

// {"uri": ..., "range": ...}.
nlohmann::json location(const FeatureRequest& request, const nlohmann::json& range);

// The parts one after another (g++ 12 warns falsely on chains of `+` that
// begin with a literal).
std::string joined(std::initializer_list<std::string_view> parts);

// `text` itself when it has at most `longest` bytes, else its first
// characters within that many bytes and " …" (never half a character).
std::string shortened(std::string_view text, std::size_t longest);

// The 1-based line of a token, as people count lines.
inline std::uint32_t human_line(const zavuro::SourceIndex& index, std::uint32_t token) {
  return index.tokens[token].line + 1;
}

}  // namespace qor_lsp
