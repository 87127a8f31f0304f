/*
 * Lets callers read an answer as JSON or as bytes without knowing in which form it is held.
 */
#include "feature_answer.hpp"

#include <utility>

namespace qor_lsp {

FeatureAnswer FeatureAnswer::encoded(std::string dump) {
  FeatureAnswer answer;
  answer.encoded_ = std::move(dump);
  return answer;
}

nlohmann::json FeatureAnswer::value() const {
  return encoded_ ? nlohmann::json::parse(*encoded_) : value_;
}

nlohmann::json FeatureAnswer::take_value() {
  return encoded_ ? nlohmann::json::parse(*encoded_) : std::move(value_);
}

std::string FeatureAnswer::dump() const {
  // Without the replace handler, dump would throw on invalid UTF-8.
  return encoded_ ? *encoded_
                  : value_.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace qor_lsp
