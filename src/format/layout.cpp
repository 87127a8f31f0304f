#include "format/layout.hpp"

#include <cstdint>
#include <optional>
#include <vector>

#include "base/internal_fault.hpp"

namespace zavuro::format {
namespace {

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

// What the layout knows of each selector list before it writes it: where it
// closes, its width on one line, and whether comments stand inside it.
struct ListShape {
  std::uint32_t close = 0;
  std::uint64_t flat_width = 0;
  bool has_comments = false;
};

// One pass over the tokens with an explicit stack: the shape of every list,
// in the order the lists open.
std::vector<ListShape> list_shapes(const TokenStream& stream) {
  const std::vector<Token>& tokens = stream.tokens;
  std::vector<ListShape> shapes;
  struct OpenList {
    std::uint32_t shape;
    std::uint32_t token;
    std::uint64_t column;
  };
  std::vector<OpenList> open_lists;
  // Column of each token if everything so far stood on one line.
  std::uint64_t flat_column = 0;
  for (std::uint32_t index = 0; index < tokens.size(); ++index) {
    const Token& token = tokens[index];
    if (index > 0 && space_between(tokens[index - 1].kind, token.kind)) {
      ++flat_column;
    }
    if (token.kind == TokenKind::OpenBracket) {
      open_lists.push_back({static_cast<std::uint32_t>(shapes.size()), index, flat_column});
      shapes.emplace_back();
    } else if (token.kind == TokenKind::CloseBracket) {
      if (open_lists.empty()) {
        throw InternalFault("should have found [ before ]");
      }
      const OpenList open = open_lists.back();
      open_lists.pop_back();
      shapes[open.shape] =
          ListShape{.close = index,
                    .flat_width = flat_column + token.width - open.column,
                    .has_comments = token.comments_end > tokens[open.token + 1].comments_begin};
    }
    flat_column += token.width;
  }
  return shapes;
}

// The output text with its current line. Indentation is written with the
// first content of a line, so no line ends in blanks.
class LineWriter {
 public:
  explicit LineWriter(std::string_view line_end) : line_end_(line_end) {}

  void reserve(std::size_t bytes) { text_.reserve(bytes); }
  bool empty() const { return text_.empty(); }
  bool line_empty() const { return line_empty_; }
  std::size_t column() const { return column_; }
  std::size_t line_indent() const { return indent_; }

  void new_line(std::size_t indent, bool blank_line) {
    if (blank_line) {
      text_ += line_end_;
    }
    text_ += line_end_;
    line_empty_ = true;
    column_ = 0;
    indent_ = indent;
  }
  // Indents the first line of a text that begins with a comment or a token.
  void set_first_indent(std::size_t indent) { indent_ = indent; }

  void write(std::string_view content, std::size_t width) {
    if (line_empty_) {
      text_.append(indent_, ' ');
      column_ = indent_;
      line_empty_ = false;
    }
    text_ += content;
    column_ += width;
  }
  void space() {
    text_ += ' ';
    ++column_;
  }
  std::string finish(bool line_end) {
    if (line_end && !text_.empty()) {
      text_ += line_end_;
    }
    return std::move(text_);
  }

 private:
  std::string_view line_end_;
  std::string text_;
  std::size_t column_ = 0;
  std::size_t indent_ = 0;
  bool line_empty_ = true;
};

class Layout {
 public:
  Layout(const TokenStream& stream, std::string_view line_end)
      : stream_(stream), tokens_(stream.tokens), shapes_(list_shapes(stream)), out_(line_end) {
    out_.reserve(stream.input.size() + stream.input.size() / 8);
  }

  std::string run() {
    for (std::uint32_t index = 0; index < tokens_.size(); ++index) {
      const Token& token = tokens_[index];
      pending_comments_end_ = token.comments_end;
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
      place(index);
    }
    // A comment whose last character the input cut short would take a line
    // end into itself, so it ends the text as it ended the input.
    return out_.finish(!last_comment_cut_short_);
  }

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

  void place(std::uint32_t index) {
    const Token& token = tokens_[index];
    start(token.kind, token.blank_before);
    out_.write(stream_.text(token), token.width);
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

  void open_list() {
    const ListShape& shape = shapes_[lists_opened_++];
    bool broken = false;
    if (!inside_flat_list()) {
      const std::size_t open_column = out_.column() - 1;
      broken = shape.has_comments ||
               open_column + shape.flat_width + tail_width(shape.close) > kLineWidth;
    }
    const std::size_t open_line_indent = out_.line_indent();
    frames_.push_back(Frame{TokenKind::OpenBracket, broken, open_line_indent, unit_indent_});
    if (broken) {
      unit_indent_ = open_line_indent + kIndentWidth;
      line_break_ = unit_indent_;
    }
  }

  // Width of what follows a list on the line where it closes: up to the comma
  // after it, the end of the item, or a comment that ends the line.
  std::uint64_t tail_width(std::uint32_t close) const {
    std::uint64_t width = 0;
    TokenKind before = TokenKind::CloseBracket;
    for (std::uint32_t index = close + 1; index < tokens_.size(); ++index) {
      const Token& token = tokens_[index];
      const bool comments = token.comments_end > token.comments_begin;
      if (token.kind == TokenKind::CloseBracket || token.kind == TokenKind::End ||
          (comments && !pulls_comments_along(token.kind))) {
        break;
      }
      width += (space_between(before, token.kind) ? 1 : 0) + token.width;
      if (token.kind == TokenKind::Comma || token.kind == TokenKind::Semicolon) {
        break;
      }
      before = token.kind;
    }
    return width;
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
  // line, one that followed a token stays on that token's line.
  void write_pending_comments(const Token& next) {
    for (std::uint32_t index = pending_comments_begin_; index < pending_comments_end_; ++index) {
      const Comment& comment = stream_.comments[index];
      const std::string_view text = stream_.text(comment);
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
    pending_comments_begin_ = pending_comments_end_;
  }

  const TokenStream& stream_;
  const std::vector<Token>& tokens_;
  std::vector<ListShape> shapes_;
  std::size_t lists_opened_ = 0;
  LineWriter out_;
  std::vector<Frame> frames_;
  std::uint32_t pending_comments_begin_ = 0;
  std::uint32_t pending_comments_end_ = 0;
  // Where the next token goes when a list starts a line for it.
  std::optional<std::size_t> line_break_;
  // Indentation of the line on which the current item or list element began.
  std::size_t unit_indent_ = 0;
  TokenKind previous_ = TokenKind::End;
  bool after_comment_ = false;
  bool between_items_ = true;
  bool last_comment_cut_short_ = false;
};

}  // namespace

std::string lay_out(const TokenStream& stream, std::string_view line_end) {
  return Layout(stream, line_end).run();
}

}  // namespace zavuro::format
