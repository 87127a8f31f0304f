/*
 * Splits text into tokens in one forward pass whose only state is the caller's index, so any text
 * can be scanned, and a byte that starts nothing longer becomes a one-byte token.
 */
#include "hints/text_scan.hpp"

namespace zavuro::text_scan {
namespace {

bool is_line_break(char c) {
  return c == '\n' || c == '\r';
}

// Just after the closing quote of the string opening at `quote` (a doubled
// quote stands for one inside), or at the end of its line when it has none.
std::size_t string_end(std::string_view text, std::size_t quote, bool& closed) {
  std::size_t i = quote + 1;
  while (i < text.size() && !is_line_break(text[i])) {
    if (text[i] == '"') {
      // Skipping both quotes keeps the string open: `"a""b"` goes from 2 to 4, closes at 5 and
      // returns 6.
      if (i + 1 < text.size() && text[i + 1] == '"') {
        i += 2;
        continue;
      }
      closed = true;
      return i + 1;
    }
    ++i;
  }
  closed = false;
  return i;
}

std::size_t word_end(std::string_view text, std::size_t i) {
  while (i < text.size() && is_word_byte(text[i])) {
    ++i;
  }
  return i;
}

}  // namespace

std::optional<Token> next_token(std::string_view text, std::size_t& i) {
  while (i < text.size()) {
    const char c = text[i];
    const std::size_t start = i;
    if (c == ' ' || c == '\t' || is_line_break(c)) {
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      const std::size_t feed = text.find('\n', i);
      // Stops on the line feed, which the blank branch then consumes. A lone carriage return does
      // not end a comment, though it ends an open string.
      i = feed == std::string_view::npos ? text.size() : feed;
      continue;
    }
    Token::Kind kind = Token::Kind::Other;
    if (c == '"') {
      bool closed = false;
      i = string_end(text, i, closed);
      kind = closed ? Token::Kind::String : Token::Kind::OpenString;
    } else if (is_letter(c) || c == '_') {
      i = word_end(text, i);
      kind = Token::Kind::Word;
    } else if (c == '$' && i + 1 < text.size() && is_word_byte(text[i + 1])) {
      // The name may start with a digit, so `$1a` is one variable; a `$` with no word byte after
      // it becomes Other.
      i = word_end(text, i + 1);
      kind = Token::Kind::Variable;
    } else if (is_digit(c)) {
      // Takes digits only: `12ab` gives the number `12`, then the word `ab`.
      while (i < text.size() && is_digit(text[i])) {
        ++i;
      }
      kind = Token::Kind::Number;
    } else {
      ++i;
    }
    return Token{kind, start, i};
  }
  return std::nullopt;
}

std::vector<Token> tokens(std::string_view text) {
  std::vector<Token> found;
  std::size_t i = 0;
  while (std::optional<Token> token = next_token(text, i)) {
    found.push_back(*token);
  }
  return found;
}

}  // namespace zavuro::text_scan
