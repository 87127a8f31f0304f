#include "format/gap_scanner.hpp"

#include "base/internal_fault.hpp"
#include "tree/utf8_length.hpp"

namespace zavuro::format {
namespace {

constexpr std::string_view kExternKeyword = "extern";

TokenKind punctuation_kind(char byte) {
  switch (byte) {
    case '[':
      return TokenKind::OpenBracket;
    case ']':
      return TokenKind::CloseBracket;
    case '(':
      return TokenKind::OpenParen;
    case ')':
      return TokenKind::CloseParen;
    case ',':
      return TokenKind::Comma;
    case ';':
      return TokenKind::Semicolon;
    case ':':
      return TokenKind::Colon;
    case '=':
      return TokenKind::Equals;
    default:
      throw InternalFault("should have found only punctuation, blanks and comments between tokens");
  }
}

bool is_trailing_blank(char byte) {
  return byte == ' ' || byte == '\t' || byte == '\r';
}

std::uint32_t offset(std::size_t position) {
  return static_cast<std::uint32_t>(position);
}

}  // namespace

GapScanner GapScanner::at_comment(std::string_view text, const Comment& comment) {
  GapScanner scanner(text, comment.start);
  // Only a comment before every token can stand on its own line without a
  // line break before it, and no later comment of the gap can.
  scanner.line_breaks_ = comment.blank_before ? 2 : comment.own_line ? 1 : 0;
  scanner.seen_token_ = true;
  return scanner;
}

GapScanner::Found GapScanner::next(std::size_t end) {
  while (position_ < end) {
    const char byte = text_[position_];
    if (byte == '\n') {
      ++line_breaks_;
      ++line_feeds_;
      if (position_ > blanks_start_ && text_[position_ - 1] == '\r') {
        ++crlf_line_feeds_;
      }
      ++position_;
    } else if (byte == ' ' || byte == '\t' || byte == '\r') {
      ++position_;
    } else if (text_.substr(position_, 2) == "//") {
      read_comment(end);
      return Found::Comment;
    } else if (text_.substr(position_, kExternKeyword.size()) == kExternKeyword) {
      read_token(TokenKind::Extern, position_ + kExternKeyword.size());
      return Found::Token;
    } else {
      read_token(punctuation_kind(byte), position_ + 1);
      return Found::Token;
    }
  }
  return Found::Nothing;
}

// Steps over characters as the grammar does, so a broken UTF-8 sequence
// takes the same bytes here as there (a line feed among them, or fewer
// bytes than it announces at the end of the text).
void GapScanner::read_comment(std::size_t end) {
  const std::size_t start = position_;
  std::size_t content_end = position_ + 2;
  position_ = content_end;
  bool cut_short = false;
  while (position_ < end && text_[position_] != '\n') {
    const std::size_t length = utf8_length(static_cast<unsigned char>(text_[position_]));
    cut_short = length > end - position_;
    const bool blank = length == 1 && is_trailing_blank(text_[position_]);
    position_ += cut_short ? end - position_ : length;
    if (!blank) {
      content_end = position_;
    }
  }
  comment_ = Comment{.start = offset(start),
                     .end = offset(content_end),
                     .own_line = line_breaks_ > 0 || !seen_token_,
                     .blank_before = line_breaks_ > 1,
                     .cut_short = cut_short};
  line_breaks_ = 0;
  blanks_start_ = content_end;
}

void GapScanner::read_token(TokenKind kind, std::size_t end) {
  token_kind_ = kind;
  token_start_ = position_;
  pass_token(end);
}

}  // namespace zavuro::format
