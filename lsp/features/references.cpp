/*
 * Lists the places where the variable at the cursor occurs. The text is indexed anew for the
 * request, the occurrences to report are picked first, and their byte offsets are then resolved
 * through one table into locations.
 */
#include "features/feature_handlers.hpp"
#include "features/feature_support.hpp"
#include "features/position_table.hpp"

namespace qor_lsp {

// Every occurrence of the variable's name: rebinding a name changes the same
// variable, so its references span all its bindings. The bindings are left
// out when params.context.includeDeclaration is false.
FeatureResult references(const FeatureRequest& request) {
  auto offset = request_offset(request);
  if (!offset) {
    return std::unexpected(offset.error());
  }
  const zavuro::SourceIndex index = zavuro::index_source(request.text);
  const zavuro::VariableOccurrence* at = variable_at(index, *offset);
  // With no variable at the position the answer is JSON null, not an error.
  if (at == nullptr) {
    return nullptr;
  }
  // A missing or malformed context counts as true, so bindings are left out only on an explicit
  // false.
  bool with_bindings = true;
  auto context = request.params.find("context");
  if (context != request.params.end() && context->is_object()) {
    auto include = context->find("includeDeclaration");
    if (include != context->end() && include->is_boolean()) {
      with_bindings = include->get<bool>();
    }
  }
  std::vector<const zavuro::VariableOccurrence*> found;
  std::vector<std::size_t> offsets;
  for (const zavuro::VariableOccurrence* occurrence : occurrences_of_name(index, at->name)) {
    if (occurrence->is_binding && !with_bindings) {
      continue;
    }
    found.push_back(occurrence);
    // The table is built from the same offsets that are looked up in it below.
    offsets.push_back(index.tokens[occurrence->token].start);
    offsets.push_back(index.tokens[occurrence->token].end);
  }
  const PositionTable table(request.positions, std::move(offsets));
  nlohmann::json result = nlohmann::json::array();
  for (const zavuro::VariableOccurrence* occurrence : found) {
    const zavuro::SourceToken& token = index.tokens[occurrence->token];
    result.push_back(location(request, table.range(token.start, token.end)));
  }
  return result;
}

}  // namespace qor_lsp
