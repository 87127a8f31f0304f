#include <cstddef>
#include <string>

#include "features/feature_handlers.hpp"
#include "features/feature_support.hpp"
#include "features/position_table.hpp"

namespace qor_lsp {
namespace {

// The new text a rename may write beyond the document's own size: each place
// gets a copy of the new name, so that a long name in a message of its own
// size would otherwise ask for that size times the places.
constexpr std::size_t kRenameTextBeyondDocument = 64 * 1024 * 1024;

bool is_name_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool is_name_continue(char c) {
  return is_name_start(c) || (c >= '0' && c <= '9');
}

// The variable that `new_name` asks for, with its "$" (which the user may
// leave out), or none when it is not a variable.
std::optional<std::string> variable_named(std::string_view new_name) {
  if (new_name.starts_with('$')) {
    new_name.remove_prefix(1);
  }
  if (new_name.empty() || !is_name_start(new_name.front())) {
    return std::nullopt;
  }
  for (char c : new_name) {
    if (!is_name_continue(c)) {
      return std::nullopt;
    }
  }
  return joined({"$", new_name});
}

}  // namespace

FeatureResult prepare_rename(const FeatureRequest& request) {
  auto offset = request_offset(request);
  if (!offset) {
    return std::unexpected(offset.error());
  }
  const zavuro::SourceIndex index = zavuro::index_source(request.text);
  const zavuro::VariableOccurrence* at = variable_at(index, *offset);
  if (at == nullptr) {
    return nullptr;
  }
  const zavuro::SourceToken& token = index.tokens[at->token];
  return nlohmann::json{{"range", request.positions.range(token.start, token.end)},
                        {"placeholder", index.token_text(at->token)}};
}

// Renames every binding and use of the variable under the cursor. The new
// name may be written with or without its "$"; it must be a variable name
// that the document does not use yet.
FeatureResult rename(const FeatureRequest& request) {
  auto offset = request_offset(request);
  if (!offset) {
    return std::unexpected(offset.error());
  }
  auto new_name_member = request.params.find("newName");
  if (new_name_member == request.params.end() || !new_name_member->is_string()) {
    return std::unexpected(
        FeatureError{error_codes::kInvalidParams, "params.newName must be a string"});
  }
  const std::string& new_name_text = new_name_member->get_ref<const std::string&>();
  std::optional<std::string> new_name = variable_named(new_name_text);
  if (!new_name) {
    return std::unexpected(FeatureError{
        error_codes::kInvalidParams,
        joined({"`", new_name_text,
                "` is not a variable name: a variable is $ followed by a letter or _ and then "
                "letters, digits and _"})});
  }
  const zavuro::SourceIndex index = zavuro::index_source(request.text);
  const zavuro::VariableOccurrence* at = variable_at(index, *offset);
  if (at == nullptr) {
    return std::unexpected(
        FeatureError{error_codes::kRequestFailed, "there is no variable here to rename"});
  }
  if (*new_name != index.names[at->name]) {
    for (const zavuro::VariableOccurrence& occurrence : index.occurrences) {
      if (index.names[occurrence.name] == *new_name) {
        return std::unexpected(
            FeatureError{error_codes::kRequestFailed,
                         joined({"`", *new_name, "` is already a variable of this document (line ",
                                 std::to_string(human_line(index, occurrence.token)), ")"})});
      }
    }
  }
  std::vector<const zavuro::VariableOccurrence*> found = occurrences_of_name(index, at->name);
  const std::size_t largest_text = request.text.size() + kRenameTextBeyondDocument;
  if (new_name->size() > largest_text / found.size()) {
    return std::unexpected(
        FeatureError{error_codes::kRequestFailed,
                     joined({"renaming ", std::to_string(found.size()), " places to a name of ",
                             std::to_string(new_name->size()), " bytes would write more than ",
                             std::to_string(largest_text), " bytes"})});
  }
  std::vector<std::size_t> offsets;
  for (const zavuro::VariableOccurrence* occurrence : found) {
    offsets.push_back(index.tokens[occurrence->token].start);
    offsets.push_back(index.tokens[occurrence->token].end);
  }
  const PositionTable table(request.positions, std::move(offsets));
  nlohmann::json edits = nlohmann::json::array();
  for (const zavuro::VariableOccurrence* occurrence : found) {
    const zavuro::SourceToken& token = index.tokens[occurrence->token];
    edits.push_back({{"range", table.range(token.start, token.end)}, {"newText", *new_name}});
  }
  return nlohmann::json{{"changes", {{std::string(request.uri), std::move(edits)}}}};
}

}  // namespace qor_lsp
