#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "format/gap_scanner.hpp"
#include "format/node_cursor.hpp"
#include "format/ring_queue.hpp"
#include "format/token_kind.hpp"
#include "tree/parse_tree.hpp"

namespace zavuro::format {

// A token of the document. `width` counts characters. `has_comments` when
// comments stand in the gap before it.
struct Token {
  TokenKind kind;
  bool blank_before;
  bool has_comments;
  std::uint32_t start;
  std::uint32_t end;
  std::uint32_t width;
};

// The tokens of a whole document in order, punctuation included, ending with
// one End token: read off its grammar tree and the gaps between the tree's
// tokens as the layout asks for them, with a few read ahead.
class TokenReader {
 public:
  explicit TokenReader(const ParseTree& tree);

  // The token `ahead` places after the next one (0: the next one).
  const Token& peek(std::size_t ahead) {
    while (ahead >= tokens_.size()) {
      read_more();
    }
    return tokens_.at(ahead);
  }
  Token take() {
    peek(0);
    return tokens_.take();
  }
  // The first of the comments before the token last taken, which must have
  // had some; each such token's is taken once.
  Comment take_comment() { return first_comments_.take(); }

  std::string_view input() const { return input_; }
  std::string_view text(const Token& token) const {
    return std::string_view(input_.data() + token.start, token.end - token.start);
  }
  // Every line between tokens ends with CR LF (and there is at least one);
  // known once the End token has been read.
  bool crlf_line_ends() const { return gaps_.crlf_line_ends(); }

 private:
  void read_more();
  void read_gap(std::size_t end);
  void push(TokenKind kind, std::size_t start, std::size_t end, std::size_t width,
            bool blank_before) {
    tokens_.push(Token{.kind = kind,
                       .blank_before = blank_before,
                       .has_comments = comments_pending_,
                       .start = static_cast<std::uint32_t>(start),
                       .end = static_cast<std::uint32_t>(end),
                       .width = static_cast<std::uint32_t>(width)});
    if (comments_pending_) [[unlikely]] {
      first_comments_.push(first_comment_);
      comments_pending_ = false;
    }
  }
  // Characters in the input's bytes [start, end).
  std::uint32_t width(std::uint32_t start, std::uint32_t end) {
    return end <= ascii_until_ ? end - start : width_beyond_ascii(start, end);
  }
  std::uint32_t width_beyond_ascii(std::uint32_t start, std::uint32_t end);
  // The first byte from `from` on that is not ASCII, or the end of the input.
  std::size_t next_non_ascii(std::size_t from) const;

  std::string_view input_;
  GapScanner gaps_;
  // The tree's nodes in pre-order; the next one to look at. Tokens are the
  // token nodes of the walk that skips over the subtree of every token node.
  NodeCursor nodes_;
  std::uint32_t next_node_ = 0;
  // The nodes next to each other in memory that the walk is in, from the
  // node at run_start_ on.
  std::span<const PackedNode> run_;
  std::uint32_t run_start_ = 0;
  // No byte from the end of the last token read to this one is beyond ASCII.
  std::size_t ascii_until_ = 0;
  // Tokens read and not taken yet, and the first comments of those of them
  // that have comments.
  RingQueue<Token> tokens_;
  RingQueue<Comment> first_comments_;
  // The first comment since the last token, if any.
  bool comments_pending_ = false;
  Comment first_comment_{};
};

}  // namespace zavuro::format
