#include "features/feature_handlers.hpp"
#include "features/feature_support.hpp"

namespace qor_lsp {

// From a use to the binding it reads (the last one above it), from a binding
// to itself; null on anything else or on a variable bound nowhere above.
FeatureResult definition(const FeatureRequest& request) {
  auto offset = request_offset(request);
  if (!offset) {
    return std::unexpected(offset.error());
  }
  const zavuro::SourceIndex index = zavuro::index_source(request.text);
  const zavuro::VariableOccurrence* occurrence = variable_at(index, *offset);
  if (occurrence == nullptr || occurrence->binding == zavuro::kNoIndex) {
    return nullptr;
  }
  const zavuro::SourceToken& name = index.tokens[index.bindings[occurrence->binding].name_token];
  return location(request, request.positions.range(name.start, name.end));
}

}  // namespace qor_lsp
