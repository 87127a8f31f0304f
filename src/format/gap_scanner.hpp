#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "format/token_kind.hpp"

namespace zavuro::format {

// What a byte is in a gap: the kind of the punctuation it is, a blank (but
// a line feed), or something else.
inline constexpr std::uint8_t kGapBlank = 0x10;
inline constexpr std::uint8_t kGapOther = 0x20;
inline constexpr std::array<std::uint8_t, 256> kGapByteClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  classes.fill(kGapOther);
  classes[' '] = classes['\t'] = classes['\r'] = kGapBlank;
  const auto punctuation = [&](char byte, TokenKind kind) {
    classes[static_cast<unsigned char>(byte)] = static_cast<std::uint8_t>(kind);
  };
  punctuation('[', TokenKind::OpenBracket);
  punctuation(']', TokenKind::CloseBracket);
  punctuation('(', TokenKind::OpenParen);
  punctuation(')', TokenKind::CloseParen);
  punctuation(',', TokenKind::Comma);
  punctuation(';', TokenKind::Semicolon);
  punctuation(':', TokenKind::Colon);
  punctuation('=', TokenKind::Equals);
  return classes;
}();
static_assert(static_cast<std::uint8_t>(TokenKind::End) < kGapBlank);

// A comment, without its trailing blanks. `own_line` when nothing but blanks
// stands before it on its line; `blank_before` when a blank line precedes it;
// `cut_short` when the text ends inside its last character, so nothing may
// follow it.
struct Comment {
  std::uint32_t start;
  std::uint32_t end;
  bool own_line;
  bool blank_before;
  bool cut_short;
};

// Steps through what lies between the tokens of the tree in a text: blanks,
// line feeds, comments and the punctuation the tree leaves out ("extern"
// among it), in order.
class GapScanner {
 public:
  enum class Found : std::uint8_t { Nothing, Token, Comment };

  explicit GapScanner(std::string_view text, std::size_t position = 0)
      : text_(text), position_(position), blanks_start_(position) {}

  // A scanner that starts at a comment found before with these flags, so
  // that it finds the same comments again from there.
  static GapScanner at_comment(std::string_view text, const Comment& comment);

  // The next token or comment that starts before `end`, which is where the
  // next token of the tree starts.
  Found next(std::size_t end) {
    // Blanks and punctuation here; what else a gap holds, in next_rest().
    while (position_ < end) {
      const std::uint8_t byte_class = kGapByteClasses[static_cast<unsigned char>(text_[position_])];
      if (byte_class == kGapBlank) {
        ++position_;
      } else if (byte_class < kGapBlank) {
        read_token(static_cast<TokenKind>(byte_class), position_ + 1);
        return Found::Token;
      } else {
        return next_rest(end);
      }
    }
    return Found::Nothing;
  }

  // What the last next() found: a token (kind, bytes [start, end), a blank
  // line before it) or a comment.
  TokenKind token_kind() const { return token_kind_; }
  std::size_t token_start() const { return token_start_; }
  std::size_t token_end() const { return position_; }
  bool token_blank_before() const { return token_blank_before_; }
  const Comment& comment() const { return comment_; }
  // Where the scan stands: after a comment, where the comment stopped.
  std::size_t position() const { return position_; }

  // Steps over a token of the tree that ends at `end`.
  void pass_token(std::size_t end) {
    token_blank_before_ = line_breaks_ > 1;
    line_breaks_ = 0;
    seen_token_ = true;
    position_ = end;
    blanks_start_ = end;
  }

  // Every line feed between tokens so far ended a CR LF (and there was one).
  bool crlf_line_ends() const { return line_feeds_ > 0 && crlf_line_feeds_ == line_feeds_; }

 private:
  Found next_rest(std::size_t end);
  void read_comment(std::size_t end);
  // The first line feed from `body` on before `end`, else `end`.
  std::size_t comment_line_feed(std::size_t body, std::size_t end) const;
  // Whether a byte in [from, to) starts a character of more than one byte.
  bool lead_byte_in(std::size_t from, std::size_t to) const;
  void finish_comment(std::size_t content_end, std::size_t end, bool cut_short);
  void read_token(TokenKind kind, std::size_t end) {
    token_kind_ = kind;
    token_start_ = position_;
    pass_token(end);
  }

  std::string_view text_;
  std::size_t position_;
  // Where the last token or comment content ended: a CR after it is a blank.
  std::size_t blanks_start_;
  std::size_t line_breaks_ = 0;
  std::size_t line_feeds_ = 0;
  std::size_t crlf_line_feeds_ = 0;
  bool seen_token_ = false;
  TokenKind token_kind_ = TokenKind::End;
  std::size_t token_start_ = 0;
  bool token_blank_before_ = false;
  Comment comment_{};
};

}  // namespace zavuro::format
