#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace qor_lsp {

// What a feature answers: a JSON value, or, for an answer that grows with the
// document, the bytes of that value's compact dump written directly, which
// cost a small multiple of their own size where a JSON tree costs tens.
class FeatureAnswer {
 public:
  template <typename Value>
    requires std::constructible_from<nlohmann::json, Value>
  FeatureAnswer(Value&& value) : value_(std::forward<Value>(value)) {}

  // `dump`: exactly what nlohmann's dump (compact, invalid UTF-8 replaced)
  // writes for the answer's value.
  static FeatureAnswer encoded(std::string dump);

  // The encoded bytes, or null for an answer held as JSON.
  const std::string* encoded_text() const { return encoded_ ? &*encoded_ : nullptr; }
  // The encoded bytes, moved out (the answer is left empty).
  std::string take_encoded() { return encoded_ ? std::move(*encoded_) : std::string(); }
  // The answer as JSON; an encoded one is parsed back.
  nlohmann::json value() const;
  // The same, moved out.
  nlohmann::json take_value();
  // The answer's compact dump, as a message holds it.
  std::string dump() const;

 private:
  FeatureAnswer() = default;

  nlohmann::json value_;
  std::optional<std::string> encoded_;
};

}  // namespace qor_lsp
