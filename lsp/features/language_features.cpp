#include "features/language_features.hpp"

namespace qor_lsp {

// Placeholder until the language features land.
std::span<const FeatureMethod> language_feature_methods() {
  return {};
}

nlohmann::json language_feature_capabilities() {
  return nlohmann::json::object();
}

}  // namespace qor_lsp
