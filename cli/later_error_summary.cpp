#include "later_error_summary.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "hints/hint.hpp"
#include "parser/source_position.hpp"

namespace qor_cli {
namespace {

// A statement after the first of a document stands after another statement.
constexpr std::string_view kStatementBefore = "$a=1;";

// The error as found in `alone`, the statement behind kStatementBefore: a
// syntax error's help is looked for only where the grammar fails there.
zavuro::QORError error_in_statement_alone(const zavuro::QORError& error,
                                          std::size_t statement_begin) {
  if (error.links().size() != 1) {
    return error;
  }
  const auto* located = std::get_if<zavuro::LocatedLink>(&error.links().front());
  if (located == nullptr || located->diagnostic.start < statement_begin) {
    return error;
  }
  zavuro::Diagnostic moved = located->diagnostic;
  moved.start = moved.start - statement_begin + kStatementBefore.size();
  if (moved.end) {
    *moved.end = *moved.end - statement_begin + kStatementBefore.size();
  }
  return zavuro::QORError(zavuro::LocatedLink{std::move(moved)});
}

}  // namespace

std::size_t LaterErrorSummaries::line_feeds_before(std::size_t offset) {
  if (offset < counted_to_) {
    counted_to_ = 0;
    line_feeds_ = 0;
  }
  line_feeds_ += static_cast<std::size_t>(
      std::count(text_.begin() + static_cast<std::ptrdiff_t>(counted_to_),
                 text_.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
  counted_to_ = offset;
  return line_feeds_;
}

ErrorSummary LaterErrorSummaries::summarize(const zavuro::QORError& error,
                                            std::size_t statement_begin,
                                            std::size_t statement_end) {
  ErrorSummary summary = summarize_without_help(error);
  std::string alone(kStatementBefore);
  alone += text_.substr(statement_begin, statement_end - statement_begin);
  const zavuro::QORError error_alone = error_in_statement_alone(error, statement_begin);

  // From a place in `alone` to the same place in the text.
  const std::size_t feed = text_.substr(0, statement_begin).rfind('\n');
  const std::size_t line_begin = feed == std::string_view::npos ? 0 : feed + 1;
  const std::size_t columns_before =
      zavuro::character_count(text_.substr(line_begin, statement_begin - line_begin));
  const std::size_t lines_before = line_feeds_before(statement_begin);
  auto in_text = [&](zavuro::TextPlace place) {
    place.offset = place.offset - kStatementBefore.size() + statement_begin;
    if (place.position.line == 1) {
      place.position.column = place.position.column - kStatementBefore.size() + columns_before;
    }
    place.position.line += lines_before;
    return place;
  };

  if (!summary.shown_location) {
    if (std::optional<zavuro::TextPlace> number =
            zavuro::too_large_number_place(alone, error_alone)) {
      const zavuro::TextPlace place = in_text(*number);
      summary.shown_location =
          ErrorLocation{place.position.line, place.position.column, std::nullopt, std::nullopt};
    }
  }
  zavuro::ErrorHelp help = zavuro::error_help(alone, error_alone);
  summary.expected_help = std::move(help.expected_help);
  summary.hint = std::move(help.hint);
  if (summary.hint && summary.hint->place) {
    if (summary.hint->place->offset < kStatementBefore.size()) {
      summary.hint.reset();
    } else {
      summary.hint->place = in_text(*summary.hint->place);
    }
  }
  return summary;
}

}  // namespace qor_cli
