#include "format/layout.hpp"

#include <optional>

#include "base/internal_fault.hpp"
#include "format/character_count.hpp"
#include "format/gap_scanner.hpp"
#include "format/line_writer.hpp"
#include "format/token_reader.hpp"

namespace zavuro::format {
namespace {

// Items start a new piece of the output once the current one holds this much.
constexpr std::size_t kPieceBytes = 32 * 1024;

bool space_between(TokenKind before, TokenKind after) {
  switch (after) {
    case TokenKind::Comma:
    case TokenKind::Semicolon:
    case TokenKind::CloseParen:
    case TokenKind::CloseBracket:
    case TokenKind::OpenParen:
      return false;
    default:
      return before != TokenKind::OpenBracket && before != TokenKind::OpenParen;
  }
}

// Tokens that follow the previous one on its line even when comments stand
// between them; the comments move after them.
bool pulls_comments_along(TokenKind kind) {
  return kind == TokenKind::Comma || kind == TokenKind::Semicolon || kind == TokenKind::CloseParen;
}

// One walk over the tokens, writing each as it comes. The only look ahead is
// whether a list fits on its line, which stops as soon as the line is full.
class Layout {
 public:
  Layout(const ParseTree& tree, std::string_view line_end)
      : reader_(tree),
        out_(line_end, tree.input().size() + tree.input().size() / 8, tree.input()) {}

  LaidOut run() {
    for (;;) {
      const Token token = reader_.take();
      if (token.has_comments) {
        const Comment first_comment = reader_.take_comment();
        if (!pending_comment_) {
          pending_comment_ = first_comment;
        }
      }
      if (token.kind == TokenKind::End) {
        write_pending_comments(token);
        break;
      }
      if (!pulls_comments_along(token.kind)) {
        write_pending_comments(token);
        if (token.kind == TokenKind::CloseBracket && top_list_broken()) {
          line_break_ = frames_.back().open_line_indent;
        }
      }
      place(token);
    }
    // A comment whose last character the input cut short would take a line
    // end into itself, so it ends the text as it ended the input.
    return LaidOut{out_.finish(!last_comment_cut_short_), std::move(piece_starts_)};
  }

  bool crlf_line_ends() const { return reader_.crlf_line_ends(); }

 private:
  struct Frame {
    TokenKind kind;
    bool broken;
    std::size_t open_line_indent;
    std::size_t outer_unit_indent;
  };

  bool top_list_broken() const {
    return !frames_.empty() && frames_.back().kind == TokenKind::OpenBracket &&
           frames_.back().broken;
  }
  bool inside_flat_list() const {
    for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame) {
      if (frame->kind == TokenKind::OpenBracket) {
        return !frame->broken;
      }
    }
    return false;
  }

  // Starts the token's line if a list or a comment ended the previous one;
  // otherwise spaces it from the token before.
  void start(TokenKind kind, bool blank_before) {
    if (line_break_ || after_comment_) {
      const std::size_t indent = next_line_indent();
      if (out_.empty()) {
        out_.set_first_indent(indent);
      } else {
        out_.new_line(indent, between_items_ && blank_before);
      }
      line_break_.reset();
      after_comment_ = false;
    } else if (!out_.line_empty() && space_between(previous_, kind)) {
      out_.space();
    }
  }

  void place(const Token& token) {
    start(token.kind, token.blank_before);
    if (between_items_) {
      note_item_start();
    }
    out_.write(reader_.text(token), token.width);
    previous_ = token.kind;
    between_items_ = false;
    switch (token.kind) {
      case TokenKind::OpenBracket:
        open_list();
        break;
      case TokenKind::OpenParen:
        frames_.push_back(Frame{TokenKind::OpenParen, false, 0, unit_indent_});
        break;
      case TokenKind::CloseBracket:
      case TokenKind::CloseParen:
        if (frames_.empty()) {
          throw InternalFault("should have found an open bracket");
        }
        unit_indent_ = frames_.back().outer_unit_indent;
        frames_.pop_back();
        break;
      case TokenKind::Comma:
        if (top_list_broken()) {
          line_break_ = unit_indent_;
        }
        break;
      case TokenKind::Semicolon:
        if (frames_.empty()) {
          between_items_ = true;
          line_break_ = 0;
        }
        break;
      default:
        break;
    }
  }

  // Every item after the first starts a line of its own, which a piece may
  // start with.
  void note_item_start() {
    if (items_started_ > 0 && out_.size() - piece_start_ >= kPieceBytes) {
      piece_start_ = out_.size();
      piece_starts_.push_back(piece_start_);
    }
    ++items_started_;
  }

  void open_list() {
    const bool broken = !inside_flat_list() && list_breaks();
    const std::size_t open_line_indent = out_.line_indent();
    frames_.push_back(Frame{TokenKind::OpenBracket, broken, open_line_indent, unit_indent_});
    if (broken) {
      unit_indent_ = open_line_indent + kIndentWidth;
      line_break_ = unit_indent_;
    }
  }

  // Whether the list just opened breaks: it holds a comment, or the line would
  // pass kLineWidth with the list on it and, after it, what follows on the
  // line where it closes (up to the comma after it, the end of the item, or a
  // comment that ends the line).
  bool list_breaks() {
    std::size_t column = out_.column();
    TokenKind before = TokenKind::OpenBracket;
    std::size_t depth = 1;
    std::size_t ahead = 0;
    for (; depth > 0; ++ahead) {
      const Token& token = reader_.peek(ahead);
      if (token.has_comments) {
        return true;
      }
      if (token.kind == TokenKind::End) {
        throw InternalFault("should have found ] before the end");
      }
      column += (space_between(before, token.kind) ? 1 : 0) + token.width;
      if (column > kLineWidth) {
        return true;
      }
      if (token.kind == TokenKind::OpenBracket) {
        ++depth;
      } else if (token.kind == TokenKind::CloseBracket) {
        --depth;
      }
      before = token.kind;
    }
    for (;; ++ahead) {
      const Token& token = reader_.peek(ahead);
      if (token.kind == TokenKind::CloseBracket || token.kind == TokenKind::End ||
          (token.has_comments && !pulls_comments_along(token.kind))) {
        return false;
      }
      column += (space_between(before, token.kind) ? 1 : 0) + token.width;
      if (column > kLineWidth) {
        return true;
      }
      if (token.kind == TokenKind::Comma || token.kind == TokenKind::Semicolon) {
        return false;
      }
      before = token.kind;
    }
  }

  // A comment before the ] of a broken list lines up with the list's selectors.
  std::size_t comment_indent(const Token& next) const {
    if (next.kind == TokenKind::CloseBracket && top_list_broken()) {
      return unit_indent_;
    }
    return next_line_indent();
  }

  // The indentation of a line that the layout starts, or else a comment forces
  // inside an item.
  std::size_t next_line_indent() const {
    if (line_break_) {
      return *line_break_;
    }
    if (between_items_) {
      return 0;
    }
    return unit_indent_ + kIndentWidth;
  }

  // Comments keep their order; one that stood on its own line gets its own
  // line, one that followed a token stays on that token's line. The comments
  // waiting are those from the first one on to `next`, read again from the
  // input; the punctuation among them is already placed.
  void write_pending_comments(const Token& next) {
    if (!pending_comment_) {
      return;
    }
    const std::string_view input = reader_.input();
    GapScanner gap = GapScanner::at_comment(input, *pending_comment_);
    pending_comment_.reset();
    for (;;) {
      const GapScanner::Found found = gap.next(next.start);
      if (found == GapScanner::Found::Nothing) {
        return;
      }
      if (found == GapScanner::Found::Token) {
        continue;
      }
      const Comment& comment = gap.comment();
      const std::string_view text = input.substr(comment.start, comment.end - comment.start);
      if (comment.own_line || after_comment_ || out_.line_empty()) {
        const std::size_t indent = comment_indent(next);
        if (out_.empty()) {
          out_.set_first_indent(indent);
        } else {
          out_.new_line(indent, between_items_ && comment.blank_before);
        }
      } else {
        out_.space();
      }
      out_.write(text, character_count(text));
      after_comment_ = true;
      last_comment_cut_short_ = comment.cut_short;
    }
  }

  TokenReader reader_;
  LineWriter out_;
  std::vector<Frame> frames_;
  std::optional<Comment> pending_comment_;
  // Where the next token goes when a list starts a line for it.
  std::optional<std::size_t> line_break_;
  // Indentation of the line on which the current item or list element began.
  std::size_t unit_indent_ = 0;
  TokenKind previous_ = TokenKind::End;
  bool after_comment_ = false;
  bool between_items_ = true;
  bool last_comment_cut_short_ = false;
  std::size_t items_started_ = 0;
  std::size_t piece_start_ = 0;
  std::vector<std::size_t> piece_starts_;
};

// Whether the first line of the input ends with CR LF: the line end the
// layout tries first.
bool first_line_ends_crlf(std::string_view input) {
  const std::size_t line_feed = input.find('\n');
  return line_feed != std::string_view::npos && line_feed > 0 && input[line_feed - 1] == '\r';
}

}  // namespace

LaidOut lay_out(const ParseTree& tree) {
  bool crlf = first_line_ends_crlf(tree.input());
  for (;;) {
    Layout layout(tree, crlf ? "\r\n" : "\n");
    LaidOut laid_out = layout.run();
    // Which line end the output takes is known only once the whole input is
    // read; a guess that proved wrong costs a second layout.
    if (layout.crlf_line_ends() == crlf) {
      return laid_out;
    }
    crlf = !crlf;
  }
}

}  // namespace zavuro::format
