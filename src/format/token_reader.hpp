#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "format/gap_scanner.hpp"
#include "format/token_kind.hpp"
#include "tree/parse_tree.hpp"

namespace zavuro::format {

// A token of the document. `width` counts characters. When comments stand in
// the gap before it, `first_comment` is the first of them; the others follow
// it in the same gap.
struct Token {
  TokenKind kind;
  bool blank_before;
  bool has_comments;
  std::uint32_t start;
  std::uint32_t end;
  std::uint32_t width;
  Comment first_comment;
};

// The tokens of a whole document in order, punctuation included, ending with
// one End token: read off its grammar tree and the gaps between the tree's
// tokens as the layout asks for them, with a few read ahead.
class TokenReader {
 public:
  explicit TokenReader(const ParseTree& tree);

  // The token `ahead` places after the next one (0: the next one).
  const Token& peek(std::size_t ahead) {
    while (head_ + ahead >= queue_.size()) {
      read_more();
    }
    return queue_[head_ + ahead];
  }
  Token take() {
    const Token token = peek(0);
    if (++head_ == queue_.size()) {
      queue_.clear();
      head_ = 0;
    }
    return token;
  }

  std::string_view input() const { return input_; }
  std::string_view text(const Token& token) const {
    return input_.substr(token.start, token.end - token.start);
  }
  // Every line between tokens ends with CR LF (and there is at least one);
  // known once the End token has been read.
  bool crlf_line_ends() const { return gaps_.crlf_line_ends(); }

 private:
  struct Level {
    ParseNode::ChildIterator next;
    ParseNode::ChildIterator end;
  };

  void read_more();
  void push(TokenKind kind, std::size_t start, std::size_t end, std::size_t width,
            bool blank_before);

  std::string_view input_;
  GapScanner gaps_;
  // The walk over the tree in pre-order: the siblings left at each level.
  std::vector<Level> levels_;
  // Tokens read and not taken yet, from `head_` on.
  std::vector<Token> queue_;
  std::size_t head_ = 0;
  // The first comment since the last token, if any.
  bool comments_pending_ = false;
  Comment first_comment_{};
};

}  // namespace zavuro::format
