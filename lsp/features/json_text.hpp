#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace qor_lsp {

// JSON written straight into text, byte for byte as nlohmann's compact dump
// writes the same value (objects with their keys in sorted order, as
// nlohmann keeps them), for answers too large for a JSON tree.
class JsonText {
 public:
  JsonText();

  // Punctuation and keys, as they are: `"name":`, `{`, `,` and the like.
  void raw(std::string_view text) { text_ += text; }
  void number(std::uint64_t value);
  // A string, escaped as the dump escapes it (bytes that are not UTF-8
  // replaced).
  void string(std::string_view value);
  // A {"character":C,"line":L} position, and a {"end":...,"start":...} range.
  void position(std::uint64_t line, std::uint64_t character);
  void range(std::uint64_t start_line, std::uint64_t start_character, std::uint64_t end_line,
             std::uint64_t end_character);

  std::string take() { return std::move(text_); }

 private:
  std::string text_;
  // The serializer of nlohmann's dump, made once: each dump makes its own,
  // and with it a buffer of 512 bytes.
  nlohmann::detail::serializer<nlohmann::json> strings_;
};

}  // namespace qor_lsp
