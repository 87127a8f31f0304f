#include "format/token_reader.hpp"

#include "base/internal_fault.hpp"
#include "format/character_count.hpp"
#include "format/token_node.hpp"

namespace zavuro::format {

TokenReader::TokenReader(const ParseTree& tree) : input_(tree.input()), gaps_(tree.input()) {
  const ParseNode::ChildRange top = tree.top_level();
  levels_.push_back(Level{top.begin(), top.end()});
}

// Reads the gap before the next token of the tree, then that token.
void TokenReader::read_more() {
  while (!levels_.empty() && levels_.back().next == levels_.back().end) {
    levels_.pop_back();
  }
  if (levels_.empty()) {
    throw InternalFault("should have found no token after the end of the document");
  }
  ParseNode node = *levels_.back().next;
  ++levels_.back().next;
  for (;;) {
    const ParseNode::ChildRange children = node.children();
    if (is_token_node(node.rule(), children.empty())) {
      break;
    }
    // Down to the first child; its siblings wait on the stack.
    ParseNode::ChildIterator first = children.begin();
    node = *first;
    levels_.push_back(Level{++first, children.end()});
  }
  for (;;) {
    const GapScanner::Found found = gaps_.next(node.start());
    if (found == GapScanner::Found::Nothing) {
      break;
    }
    if (found == GapScanner::Found::Token) {
      // Punctuation and "extern" are ASCII: a character a byte.
      push(gaps_.token_kind(), gaps_.token_start(), gaps_.token_end(),
           gaps_.token_end() - gaps_.token_start(), gaps_.token_blank_before());
    } else if (!comments_pending_) {
      comments_pending_ = true;
      first_comment_ = gaps_.comment();
    }
  }
  gaps_.pass_token(node.end());
  push(node.rule() == Rule::EOI ? TokenKind::End : TokenKind::Word, node.start(), node.end(),
       character_count(node.text()), gaps_.token_blank_before());
}

void TokenReader::push(TokenKind kind, std::size_t start, std::size_t end, std::size_t width,
                       bool blank_before) {
  queue_.push_back(Token{.kind = kind,
                         .blank_before = blank_before,
                         .has_comments = comments_pending_,
                         .start = static_cast<std::uint32_t>(start),
                         .end = static_cast<std::uint32_t>(end),
                         .width = static_cast<std::uint32_t>(width),
                         .first_comment = first_comment_});
  comments_pending_ = false;
}

}  // namespace zavuro::format
