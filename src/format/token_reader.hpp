#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "format/gap_scanner.hpp"
#include "format/node_cursor.hpp"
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
    while (ahead >= read_ - taken_) {
      read_more();
    }
    return queue_[(taken_ + ahead) & mask_];
  }
  Token take() {
    const Token token = peek(0);
    ++taken_;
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
  void read_more();
  void read_token(const PackedNode& node, std::uint32_t index);
  void read_gap(std::size_t end);
  void push(TokenKind kind, std::size_t start, std::size_t end, std::size_t width,
            bool blank_before);
  void grow_queue();
  // Characters in the input's bytes [start, end).
  std::uint32_t width(std::uint32_t start, std::uint32_t end);
  // The first byte from `from` on that is not ASCII, or the end of the input.
  std::size_t next_non_ascii(std::size_t from) const;

  std::string_view input_;
  GapScanner gaps_;
  // The tree's nodes in pre-order; the next one to look at. Tokens are the
  // token nodes of the walk that skips over the subtree of every token node.
  NodeCursor nodes_;
  std::uint32_t next_node_ = 0;
  // No byte from the end of the last token read to this one is beyond ASCII.
  std::size_t ascii_until_ = 0;
  // Tokens read and not taken yet, a ring from `taken_` to `read_` (counts
  // of tokens ever taken and read) in a power-of-two size.
  std::vector<Token> queue_;
  std::size_t mask_;
  std::size_t taken_ = 0;
  std::size_t read_ = 0;
  // The first comment since the last token, if any.
  bool comments_pending_ = false;
  Comment first_comment_{};
};

}  // namespace zavuro::format
