#include "all_errors/later_error_help.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <variant>

#include "parser/source_position.hpp"

namespace zavuro {
namespace {

// A statement after the first of a document stands after another statement.
constexpr std::string_view kStatementBefore = "$a=1;";

// The error as found in `alone`, the statement behind kStatementBefore: a
// syntax error's help is looked for only where the grammar fails there.
QORError error_in_statement_alone(const QORError& error, std::size_t statement_begin) {
  if (error.links().size() != 1) {
    return error;
  }
  const auto* located = std::get_if<LocatedLink>(&error.links().front());
  if (located == nullptr || located->diagnostic.start < statement_begin) {
    return error;
  }
  Diagnostic moved = located->diagnostic;
  moved.start = moved.start - statement_begin + kStatementBefore.size();
  if (moved.end) {
    *moved.end = *moved.end - statement_begin + kStatementBefore.size();
  }
  return QORError(LocatedLink{std::move(moved)});
}

}  // namespace

LaterErrorHelp LaterErrorHelper::help(const QORError& error, std::size_t statement_begin,
                                      std::size_t statement_end) {
  std::string alone(kStatementBefore);
  alone += text_.substr(statement_begin, statement_end - statement_begin);
  const QORError error_alone = error_in_statement_alone(error, statement_begin);

  // From a place in `alone` to the same place in the text.
  const std::size_t feed = text_.substr(0, statement_begin).rfind('\n');
  const std::size_t line_begin = feed == std::string_view::npos ? 0 : feed + 1;
  const std::size_t columns_before =
      character_count(text_.substr(line_begin, statement_begin - line_begin));
  const std::size_t lines_before = line_feeds_.before(statement_begin);
  auto in_text = [&](TextPlace place) {
    place.offset = place.offset - kStatementBefore.size() + statement_begin;
    if (place.position.line == 1) {
      place.position.column = place.position.column - kStatementBefore.size() + columns_before;
    }
    place.position.line += lines_before;
    return place;
  };

  LaterErrorHelp later;
  if (std::optional<TextPlace> number = too_large_number_place(alone, error_alone)) {
    later.number_place = in_text(*number);
  }
  later.help = error_help(alone, error_alone);
  std::optional<Hint>& hint = later.help.hint;
  if (hint && hint->place) {
    if (hint->place->offset < kStatementBefore.size()) {
      hint.reset();
    } else {
      hint->place = in_text(*hint->place);
    }
  }
  return later;
}

}  // namespace zavuro
