#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace zavuro::text_scan {

inline bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

inline bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A byte of a word: a keyword, a function name, a variable's name.
inline bool is_word_byte(char c) {
  return is_letter(c) || is_digit(c) || c == '_';
}

// A rough lexical view of a QOR text, which needs no valid document: words,
// variables, numbers, strings (one left open ends with its line) and single
// other bytes; blanks and comments are skipped.
struct Token {
  enum class Kind { Word, Variable, Number, String, OpenString, Other };
  Kind kind;
  std::size_t start;
  std::size_t end;

  std::string_view text(std::string_view source) const { return source.substr(start, end - start); }
};

// The token at or after byte `i`, with `i` moved past it; none at the end.
std::optional<Token> next_token(std::string_view text, std::size_t& i);

std::vector<Token> tokens(std::string_view text);

}  // namespace zavuro::text_scan
