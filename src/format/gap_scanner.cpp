#include "format/gap_scanner.hpp"

#include <cstring>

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
  // The flags tell no, one and two line breaks before the comment apart. The
  // first token not seen yet only put a comment on its own line without a
  // line break, and every later comment of the gap follows one.
  scanner.line_breaks_ = comment.blank_before ? 2 : comment.own_line ? 1 : 0;
  scanner.seen_token_ = true;
  return scanner;
}

GapScanner::Found GapScanner::next_rest(std::size_t end) {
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
    } else if (byte == '/' && text_.substr(position_, 2) == "//") {
      read_comment(end);
      return Found::Comment;
    } else if (byte == 'e' && text_.substr(position_, kExternKeyword.size()) == kExternKeyword) {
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
  const std::size_t body = position_ + 2;
  const std::size_t line_feed = comment_line_feed(body, end);
  std::size_t content_end = line_feed;
  while (content_end > body && is_trailing_blank(text_[content_end - 1])) {
    --content_end;
  }
  if (line_feed < end &&
      !lead_byte_in(content_end < body + 3 ? body : content_end - 3, line_feed)) {
    // No character that starts within three bytes of the blanks at the end
    // is longer than a byte, so stepping over characters lands on the line
    // feed, and the blanks before it are blanks of their own.
    finish_comment(content_end, line_feed, false);
    return;
  }
  std::size_t position = body;
  content_end = body;
  bool cut_short = false;
  while (position < end && text_[position] != '\n') {
    const std::size_t length = utf8_length(static_cast<unsigned char>(text_[position]));
    cut_short = length > end - position;
    const bool blank = length == 1 && is_trailing_blank(text_[position]);
    position += cut_short ? end - position : length;
    if (!blank) {
      content_end = position;
    }
  }
  finish_comment(content_end, position, cut_short);
}

std::size_t GapScanner::comment_line_feed(std::size_t body, std::size_t end) const {
  if (body >= end) {
    return end;
  }
  const void* found = std::memchr(text_.data() + body, '\n', end - body);
  return found == nullptr
             ? end
             : static_cast<std::size_t>(static_cast<const char*>(found) - text_.data());
}

bool GapScanner::lead_byte_in(std::size_t from, std::size_t to) const {
  for (std::size_t position = from; position < to; ++position) {
    if (static_cast<unsigned char>(text_[position]) >= 0xC0) {
      return true;
    }
  }
  return false;
}

void GapScanner::finish_comment(std::size_t content_end, std::size_t end, bool cut_short) {
  comment_ = Comment{.start = offset(position_),
                     .end = offset(content_end),
                     .own_line = line_breaks_ > 0 || !seen_token_,
                     .blank_before = line_breaks_ > 1,
                     .cut_short = cut_short};
  position_ = end;
  line_breaks_ = 0;
  blanks_start_ = content_end;
}

}  // namespace zavuro::format
