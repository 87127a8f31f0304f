#pragma once

#include <cstdint>

namespace zavuro::format {

// What a token is to the layout. Every token that is not punctuation (keywords,
// names, numbers, strings, course codes) spaces the same way and is a Word.
enum class TokenKind : std::uint8_t {
  Word,
  Extern,
  OpenBracket,
  CloseBracket,
  OpenParen,
  CloseParen,
  Comma,
  Semicolon,
  Colon,
  Equals,
  End,
};

}  // namespace zavuro::format
