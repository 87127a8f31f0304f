#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "feature_answer.hpp"
#include "text_positions.hpp"

namespace qor_lsp {

// One request about an open document, as a feature sees it: the document's
// current text and URI, the positions of that text in the session's encoding,
// and the request's params.
struct FeatureRequest {
  std::string_view uri;
  std::string_view text;
  const TextPositions& positions;
  const nlohmann::json& params;
};

// A request a feature refuses: the protocol's error code and a message for
// the user (a rename to a name that is not a variable, for one).
struct FeatureError {
  int code = 0;
  std::string message;
};

using FeatureResult = std::expected<FeatureAnswer, FeatureError>;
// An answer that is always JSON, which a FeatureResult takes as it is.
using JsonResult = std::expected<nlohmann::json, FeatureError>;
using FeatureHandler = FeatureResult (*)(const FeatureRequest&);

// The protocol's error codes that features and the server answer with.
namespace error_codes {
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kServerNotInitialized = -32002;
inline constexpr int kRequestFailed = -32803;
inline constexpr int kRequestCancelled = -32800;
}  // namespace error_codes

}  // namespace qor_lsp
