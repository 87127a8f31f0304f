#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tree/parse_tree.hpp"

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

// A comment, without its trailing blanks. `own_line` when nothing but blanks
// stands before it on its line; `blank_before` when a blank line precedes it;
// `cut_short` when the input ends inside its last character, so nothing may
// follow it.
struct Comment {
  std::uint32_t start;
  std::uint32_t end;
  bool own_line;
  bool blank_before;
  bool cut_short;
};

// A token of the document with the comments in the gap before it
// (comments[comments_begin, comments_end)). `width` counts characters.
struct Token {
  TokenKind kind;
  bool blank_before;
  std::uint32_t start;
  std::uint32_t end;
  std::uint32_t width;
  std::uint32_t comments_begin;
  std::uint32_t comments_end;
};

// A document as the layout sees it: every token in order, punctuation
// included, ending with one End token, and every comment in order.
struct TokenStream {
  std::string_view input;
  std::vector<Token> tokens;
  std::vector<Comment> comments;
  // Every line between tokens ends with CR LF (and there is at least one).
  bool crlf_line_ends = false;

  std::string_view text(const Token& token) const {
    return input.substr(token.start, token.end - token.start);
  }
  std::string_view text(const Comment& comment) const {
    return input.substr(comment.start, comment.end - comment.start);
  }
};

// Reads the tokens off the grammar tree of a whole document and the
// punctuation, blank lines and comments off the gaps between them.
TokenStream token_stream(const ParseTree& tree);

// Characters in a UTF-8 text: the bytes that do not continue a sequence.
std::uint32_t character_count(std::string_view text);

}  // namespace zavuro::format
