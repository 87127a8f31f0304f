#include "format/token_stream.hpp"

#include <cstddef>
#include <string>

#include "base/internal_fault.hpp"
#include "tree/utf8_length.hpp"

namespace zavuro::format {
namespace {

constexpr std::string_view kExternKeyword = "extern";

// Nodes the layout keeps whole: leaves, and the compound tokens whose children
// only split their text (a range of numbers, a query name, a course code with
// the blanks its author put inside it).
bool is_token_node(const ParseTree& tree, std::uint32_t index) {
  const NodeRecord& node = tree.record(index);
  switch (node.rule) {
    case Rule::quantity_many:
    case Rule::query_name:
    case Rule::class_argument:
      return true;
    default:
      return node.subtree_end == index + 1;
  }
}

std::uint32_t offset(std::size_t position) {
  return static_cast<std::uint32_t>(position);
}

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

class StreamBuilder {
 public:
  StreamBuilder(std::string_view input, std::size_t expected_tokens) {
    stream_.input = input;
    stream_.tokens.reserve(expected_tokens);
  }

  // Punctuation, keyword "extern", blanks and comments from `position` to `end`.
  void read_gap(std::size_t end) {
    const std::string_view input = stream_.input;
    while (position_ < end) {
      const char byte = input[position_];
      if (byte == '\n') {
        ++line_breaks_;
        ++line_feeds_;
        if (position_ > blanks_start_ && input[position_ - 1] == '\r') {
          ++crlf_line_feeds_;
        }
        ++position_;
      } else if (byte == ' ' || byte == '\t' || byte == '\r') {
        ++position_;
      } else if (input.substr(position_, 2) == "//") {
        read_comment(end);
      } else if (input.substr(position_, kExternKeyword.size()) == kExternKeyword) {
        add_token(TokenKind::Extern, position_ + kExternKeyword.size());
      } else {
        add_token(punctuation_kind(byte), position_ + 1);
      }
    }
  }

  // Steps over characters as the grammar does, so a broken UTF-8 sequence
  // takes the same bytes here as there (a line feed among them, or fewer
  // bytes than it announces at the end of the input).
  void read_comment(std::size_t end) {
    const std::string_view input = stream_.input;
    const std::size_t start = position_;
    std::size_t content_end = position_ + 2;
    position_ = content_end;
    bool cut_short = false;
    while (position_ < end && input[position_] != '\n') {
      const std::size_t length = utf8_length(static_cast<unsigned char>(input[position_]));
      cut_short = length > end - position_;
      const bool blank = length == 1 && is_trailing_blank(input[position_]);
      position_ += cut_short ? end - position_ : length;
      if (!blank) {
        content_end = position_;
      }
    }
    stream_.comments.push_back(Comment{.start = offset(start),
                                       .end = offset(content_end),
                                       .own_line = line_breaks_ > 0 || !seen_token_,
                                       .blank_before = line_breaks_ > 1,
                                       .cut_short = cut_short});
    line_breaks_ = 0;
    blanks_start_ = content_end;
  }

  void add_token(TokenKind kind, std::size_t end) {
    const std::string_view text = stream_.input.substr(position_, end - position_);
    stream_.tokens.push_back(Token{.kind = kind,
                                   .blank_before = line_breaks_ > 1,
                                   .start = offset(position_),
                                   .end = offset(end),
                                   .width = character_count(text),
                                   .comments_begin = comments_taken_,
                                   .comments_end = offset(stream_.comments.size())});
    comments_taken_ = offset(stream_.comments.size());
    line_breaks_ = 0;
    seen_token_ = true;
    position_ = end;
    blanks_start_ = end;
  }

  TokenStream finish() {
    stream_.crlf_line_ends = line_feeds_ > 0 && crlf_line_feeds_ == line_feeds_;
    return std::move(stream_);
  }

 private:
  TokenStream stream_;
  std::size_t position_ = 0;
  std::size_t line_breaks_ = 0;
  // Line feeds between tokens, and those of them that a blank CR precedes (a
  // CR that a broken UTF-8 sequence took into a comment does not count).
  std::size_t line_feeds_ = 0;
  std::size_t crlf_line_feeds_ = 0;
  std::size_t blanks_start_ = 0;
  std::uint32_t comments_taken_ = 0;
  bool seen_token_ = false;
};

}  // namespace

std::uint32_t character_count(std::string_view text) {
  std::uint32_t count = 0;
  for (const char byte : text) {
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
      ++count;
    }
  }
  return count;
}

TokenStream token_stream(const ParseTree& tree) {
  // About as many tokens as nodes: punctuation makes up for the inner nodes.
  StreamBuilder builder(tree.input(), tree.size());
  const std::uint32_t count = tree.size();
  std::uint32_t index = 0;
  while (index < count) {
    if (!is_token_node(tree, index)) {
      ++index;
      continue;
    }
    const NodeRecord node = tree.record(index);
    builder.read_gap(node.start);
    builder.add_token(node.rule == Rule::EOI ? TokenKind::End : TokenKind::Word, node.end);
    index = node.subtree_end;
  }
  return builder.finish();
}

}  // namespace zavuro::format
