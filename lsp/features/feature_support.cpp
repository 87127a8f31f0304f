/*
 * Small helpers shared by the request handlers: they turn the cursor position into a byte offset,
 * find the variable there, and build texts and locations for the answer. The occurrence pointers
 * returned here point into the index passed in, so they are good only as long as that index lives.
 */
#include "features/feature_support.hpp"

namespace qor_lsp {

std::expected<std::size_t, FeatureError> request_offset(const FeatureRequest& request) {
  auto member = request.params.find("position");
  if (member != request.params.end()) {
    // A position that cannot be converted falls through to the same error as a missing one.
    if (auto offset = request.positions.offset(*member)) {
      return *offset;
    }
  }
  return std::unexpected(
      FeatureError{error_codes::kInvalidParams, "params.position must be a position"});
}

const zavuro::VariableOccurrence* variable_at(const zavuro::SourceIndex& index,
                                              std::size_t offset) {
  // A cursor between two tokens that touch ("$a,") belongs to the one it ends.
  auto token = index.token_at(offset);
  if (!token) {
    return nullptr;
  }
  if (index.tokens[*token].kind != zavuro::SourceTokenKind::Variable && *token > 0 &&
      index.tokens[*token - 1].end == offset) {
    --*token;
  }
  return index.occurrence_of_token(*token);
}

std::vector<const zavuro::VariableOccurrence*> occurrences_of_name(const zavuro::SourceIndex& index,
                                                                   std::uint32_t name) {
  std::vector<const zavuro::VariableOccurrence*> found;
  for (const zavuro::VariableOccurrence& occurrence : index.occurrences) {
    if (occurrence.name == name) {
      found.push_back(&occurrence);
    }
  }
  return found;
}

std::string joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) {
    text.append(part);
  }
  return text;
}

std::string shortened(std::string_view text, std::size_t longest) {
  if (text.size() <= longest) {
    return std::string(text);
  }
  std::size_t cut = longest;
  // Steps back while the first byte left out is a UTF-8 continuation byte (10xxxxxx). With longest
  // 4, "abcéd" has the second byte of é at index 4, so cut becomes 3 and "abc" is kept.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  return joined({text.substr(0, cut), " …"});
}

nlohmann::json location(const FeatureRequest& request, const nlohmann::json& range) {
  return nlohmann::json{{"uri", request.uri}, {"range", range}};
}

}  // namespace qor_lsp
