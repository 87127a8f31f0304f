#include "all_errors/error_relocation.hpp"

#include <algorithm>
#include <variant>

#include "base/internal_fault.hpp"
#include "parser/diagnostic.hpp"

namespace zavuro {
namespace {

// The part of the text a diagnostic of `statement` can look at: from the start
// of the line before the statement (a stretch ending at the statement's first
// byte is shown as ending on that line) to the end of the statement's last
// line.
StatementSpan diagnostic_window(std::string_view text, StatementSpan statement) {
  std::size_t begin = 0;
  if (statement.begin > 0) {
    const std::size_t feed = text.substr(0, statement.begin - 1).rfind('\n');
    begin = feed == std::string_view::npos ? 0 : feed + 1;
  }
  const std::size_t feed = text.find('\n', statement.end);
  const std::size_t end = feed == std::string_view::npos ? text.size() : feed + 1;
  return StatementSpan{begin, end};
}

}  // namespace

QORError ErrorRelocator::relocate(const QORError& error, StatementSpan statement,
                                  std::size_t statement_offset) {
  const StatementSpan window = diagnostic_window(text_, statement);
  const std::string_view window_text = text_.substr(window.begin, window.end - window.begin);
  const std::size_t lines_before = line_feeds_.before(window.begin);
  // From an offset in the statement's own input to one in the window.
  auto in_window = [&](std::size_t offset) {
    if (offset < statement_offset || offset - statement_offset > statement.end - statement.begin) {
      throw InternalFault("error position lies outside its statement");
    }
    return offset - statement_offset + statement.begin - window.begin;
  };

  auto relocate_link = [&](const ErrorLink& link) -> ErrorLink {
    const auto* located = std::get_if<LocatedLink>(&link);
    if (located == nullptr) {
      return link;
    }
    const Diagnostic& old = located->diagnostic;
    Diagnostic moved = old.end
                           ? make_stretch_diagnostic(window_text, in_window(old.start),
                                                     in_window(*old.end), old.message)
                           : make_point_diagnostic(window_text, in_window(old.start), old.message);
    moved.start += window.begin;
    moved.start_line += lines_before;
    if (moved.end) {
      *moved.end += window.begin;
      moved.end_line += lines_before;
    }
    return LocatedLink{std::move(moved)};
  };

  // A chain is context links around one innermost link.
  const std::vector<ErrorLink>& links = error.links();
  QORError relocated(relocate_link(links.back()));
  for (std::size_t index = links.size() - 1; index-- > 0;) {
    const auto* context = std::get_if<ContextLink>(&links[index]);
    if (context == nullptr) {
      throw InternalFault("only context links may stand around an error's innermost link");
    }
    relocated.add_context(context->message);
  }
  return relocated;
}

}  // namespace zavuro
