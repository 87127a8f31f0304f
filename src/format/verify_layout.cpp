#include "format/verify_layout.hpp"

#include <cstddef>
#include <optional>
#include <vector>

#include "base/internal_fault.hpp"
#include "format/gap_scanner.hpp"
#include "format/output_pieces.hpp"
#include "format/token_node.hpp"

namespace zavuro::format {
namespace {

// The bytes [from, to) of a text between two tokens of its tree.
struct Gap {
  std::string_view text;
  std::size_t from;
  std::size_t to;
};

// The text of what the last next() of `scanner` found.
std::string_view found_text(const GapScanner& scanner, const Gap& gap, GapScanner::Found found) {
  if (found == GapScanner::Found::Token) {
    return gap.text.substr(scanner.token_start(), scanner.token_end() - scanner.token_start());
  }
  const Comment& comment = scanner.comment();
  return gap.text.substr(comment.start, comment.end - comment.start);
}

// The next token (`want` Token) or comment (`want` Comment) of a gap, or none.
std::optional<std::string_view> next_in_gap(GapScanner& scanner, const Gap& gap,
                                            GapScanner::Found want) {
  for (;;) {
    const GapScanner::Found found = scanner.next(gap.to);
    if (found == GapScanner::Found::Nothing) {
      return std::nullopt;
    }
    if (found == want) {
      return found_text(scanner, gap, found);
    }
  }
}

// Gaps are mostly a byte or two, too short to be worth a call to memcmp.
bool same_bytes(const Gap& before, const Gap& after) {
  const std::size_t length = before.to - before.from;
  if (after.to - after.from != length) {
    return false;
  }
  for (std::size_t offset = 0; offset < length; ++offset) {
    if (before.text[before.from + offset] != after.text[after.from + offset]) {
      return false;
    }
  }
  return true;
}

bool is_blank(char byte) {
  return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

bool is_punctuation(char byte) {
  switch (byte) {
    case '[':
    case ']':
    case '(':
    case ')':
    case ',':
    case ';':
    case ':':
    case '=':
      return true;
    default:
      return false;
  }
}

// Whether two gaps hold the same punctuation once blanks are skipped; none
// where either holds something else (a comment, "extern"), which only a
// scanner tells apart.
std::optional<bool> same_punctuation(const Gap& before, const Gap& after) {
  std::size_t old_position = before.from;
  std::size_t new_position = after.from;
  for (;; ++old_position, ++new_position) {
    while (old_position < before.to && is_blank(before.text[old_position])) {
      ++old_position;
    }
    while (new_position < after.to && is_blank(after.text[new_position])) {
      ++new_position;
    }
    const bool old_done = old_position == before.to;
    const bool new_done = new_position == after.to;
    if (old_done || new_done) {
      // Whatever is left of the other gap holds at least one more part.
      return old_done == new_done;
    }
    const char old_byte = before.text[old_position];
    const char new_byte = after.text[new_position];
    if (!is_punctuation(old_byte) || !is_punctuation(new_byte)) {
      return std::nullopt;
    }
    if (old_byte != new_byte) {
      return false;
    }
  }
}

// Whether every comment of a gap runs to a line feed or to the end of the
// text, as comments do where the whole text is parsed at once. One that stops
// at the start of the next token instead was cut at the end of a piece and
// would take that token in.
bool comments_end_their_lines(const Gap& gap) {
  GapScanner scanner(gap.text, gap.from);
  for (;;) {
    const GapScanner::Found found = scanner.next(gap.to);
    if (found == GapScanner::Found::Nothing) {
      return true;
    }
    const std::size_t stop = scanner.position();
    if (found == GapScanner::Found::Comment && stop < gap.text.size() && gap.text[stop] != '\n') {
      return false;
    }
  }
}

// The same punctuation in the same order, and the same comments in the same
// order. A comment may move past punctuation, so the two are compared apart
// where the gaps do not hold them in the same order.
bool same_gap(const Gap& before, const Gap& after) {
  if (same_bytes(before, after)) {
    return true;
  }
  if (const std::optional<bool> same = same_punctuation(before, after)) {
    return *same;
  }
  if (!comments_end_their_lines(after)) {
    return false;
  }
  GapScanner old_scanner(before.text, before.from);
  GapScanner new_scanner(after.text, after.from);
  for (;;) {
    const GapScanner::Found old_found = old_scanner.next(before.to);
    const GapScanner::Found new_found = new_scanner.next(after.to);
    if (old_found != new_found) {
      break;
    }
    if (old_found == GapScanner::Found::Nothing) {
      return true;
    }
    if (found_text(old_scanner, before, old_found) != found_text(new_scanner, after, new_found)) {
      return false;
    }
  }
  for (const GapScanner::Found want : {GapScanner::Found::Token, GapScanner::Found::Comment}) {
    GapScanner old_part_scanner(before.text, before.from);
    GapScanner new_part_scanner(after.text, after.from);
    for (;;) {
      const auto old_part = next_in_gap(old_part_scanner, before, want);
      const auto new_part = next_in_gap(new_part_scanner, after, want);
      if (old_part != new_part) {
        return false;
      }
      if (!old_part) {
        break;
      }
    }
  }
  return true;
}

// Walks an item of the input and the matching item of the output side by
// side, with an explicit stack, comparing rules, shape, token texts and the
// gaps between tokens.
class ItemComparison {
 public:
  ItemComparison(std::string_view input, std::string_view output)
      : input_(input), output_(output) {}

  bool same(ParseNode before, ParseNode after, std::size_t after_offset) {
    after_offset_ = after_offset;
    levels_.clear();
    bool inside_token = false;
    for (;;) {
      if (before.rule() != after.rule()) {
        return false;
      }
      const ParseNode::ChildRange before_children = before.children();
      const ParseNode::ChildRange after_children = after.children();
      if (before_children.empty() != after_children.empty()) {
        return false;
      }
      if (!inside_token && is_token_node(before.rule(), before_children.empty())) {
        if (!same_token(before, after)) {
          return false;
        }
        inside_token = true;
      }
      if (!before_children.empty()) {
        // Down to the first children; their siblings wait on the stack.
        ParseNode::ChildIterator before_next = before_children.begin();
        ParseNode::ChildIterator after_next = after_children.begin();
        before = *before_next;
        after = *after_next;
        levels_.push_back(Level{++before_next, before_children.end(), ++after_next,
                                after_children.end(), inside_token});
        continue;
      }
      if (!next_siblings(before, after, inside_token)) {
        return levels_.empty();
      }
    }
  }

 private:
  struct Level {
    ParseNode::ChildIterator before_next;
    ParseNode::ChildIterator before_end;
    ParseNode::ChildIterator after_next;
    ParseNode::ChildIterator after_end;
    bool inside_token;
  };

  // The next pair of siblings at the innermost level that has any left; false
  // when none has, or when one side has run out before the other (the stack
  // is then left non-empty).
  bool next_siblings(ParseNode& before, ParseNode& after, bool& inside_token) {
    while (!levels_.empty()) {
      Level& level = levels_.back();
      const bool before_done = level.before_next == level.before_end;
      if (before_done != (level.after_next == level.after_end)) {
        return false;
      }
      if (!before_done) {
        before = *level.before_next;
        after = *level.after_next;
        ++level.before_next;
        ++level.after_next;
        inside_token = level.inside_token;
        return true;
      }
      levels_.pop_back();
    }
    return false;
  }

  bool same_token(const ParseNode& before, const ParseNode& after) {
    const std::size_t after_start = after_offset_ + after.start();
    if (before.text() != after.text() || !same_gap(Gap{input_, input_end_, before.start()},
                                                   Gap{output_, output_end_, after_start})) {
      return false;
    }
    input_end_ = before.end();
    output_end_ = after_offset_ + after.end();
    return true;
  }

  std::string_view input_;
  std::string_view output_;
  // Where the last token compared ends in each text.
  std::size_t input_end_ = 0;
  std::size_t output_end_ = 0;
  std::size_t after_offset_ = 0;
  std::vector<Level> levels_;
};

}  // namespace

void verify_layout(const ParseTree& input_tree, std::string_view output,
                   std::span<const std::size_t> piece_starts) {
  const ParseNode::ChildRange top = input_tree.top_level();
  if (top.empty()) {
    throw InternalFault("should have parsed the input to a document");
  }
  OutputPieces pieces(output, piece_starts);
  ItemComparison comparison(input_tree.input(), output);
  for (const ParseNode item : (*top.begin()).children()) {
    const std::optional<OutputPieces::Node> formatted = pieces.next();
    if (!formatted || !comparison.same(item, formatted->node, formatted->piece_start)) {
      throw InternalFault("formatting would change the document; refusing to write it");
    }
  }
  if (pieces.next()) {
    throw InternalFault("formatting would change the document; refusing to write it");
  }
}

}  // namespace zavuro::format
