/*
 * Builds the diagnostics for a point or a stretch of the input, working out lines, columns and
 * source text at once, so the result can be shown without the input. Offsets outside the input are
 * internal faults, not user errors.
 */
#include "parser/diagnostic.hpp"

#include <utility>

#include "base/internal_fault.hpp"
#include "parser/source_position.hpp"

namespace zavuro {
namespace {

// Where a stretch ends as the reader sees it: a stretch ending at the start of
// a line is shown as ending just after the last character of the line before.
LineColumn visual_end(std::string_view input, std::size_t end) {
  LineColumn position = line_and_column(input, end);
  if (position.column != 1) {
    return position;
  }
  // No byte comes before offset 0, and end - 1 would wrap around, so the position is fixed here.
  if (end == 0) {
    return LineColumn{1, 2};
  }
  // For "ab\ncd" and end 3, the newline at byte 2 is at 1:3, so the end is shown as 1:4.
  LineColumn previous = line_and_column(input, end - 1);
  return LineColumn{previous.line, previous.column + 1};
}

}  // namespace

Diagnostic make_point_diagnostic(std::string_view input, std::size_t position,
                                 std::string message) {
  if (position > input.size()) {
    throw InternalFault("error position lies beyond the end of the input");
  }
  LineColumn start = line_and_column(input, position);
  LineSpan span = source_line(input, position);
  std::string_view line = input.substr(span.begin, span.end - span.begin);
  // The size test comes first because position may equal the input's length, where there is no
  // byte to read.
  bool at_line_break =
      position < input.size() && (input[position] == '\n' || input[position] == '\r');

  Diagnostic diagnostic;
  diagnostic.message = std::move(message);
  diagnostic.start = position;
  diagnostic.start_line = start.line;
  diagnostic.start_column = start.column;
  diagnostic.line = at_line_break ? shown_line(line) : stripped_line(line);
  return diagnostic;
}

Diagnostic make_stretch_diagnostic(std::string_view input, std::size_t start, std::size_t end,
                                   std::string message) {
  if (start > end || end > input.size()) {
    throw InternalFault("error stretch lies outside the input");
  }
  LineColumn first = line_and_column(input, start);
  LineColumn last = visual_end(input, end);

  // Walk the source lines the stretch touches; only the first and the last
  // are shown.
  std::string_view first_line;
  std::string_view last_line;
  std::size_t lines_taken = 0;
  // Since cursor may equal end, a stretch that stops at the start of a line takes that line too:
  // in "ab\ncd", bytes 0 to 3 take two lines. An empty stretch at the end of the input takes none,
  // leaving both views empty.
  for (std::size_t cursor = start; cursor <= end && cursor < input.size();) {
    LineSpan span = source_line(input, cursor);
    std::string_view line = input.substr(span.begin, span.end - span.begin);
    if (lines_taken == 0) {
      first_line = line;
    }
    last_line = line;
    ++lines_taken;
    // The loop ends only because a span's end lies past the cursor, with the line break counted in
    // the span.
    cursor = span.end;
  }

  Diagnostic diagnostic;
  diagnostic.message = std::move(message);
  diagnostic.start = start;
  diagnostic.end = end;
  diagnostic.start_line = first.line;
  diagnostic.start_column = first.column;
  diagnostic.end_line = last.line;
  diagnostic.end_column = last.column;
  diagnostic.line = stripped_line(first_line);
  // A stretch within one line leaves continued_line unset.
  if (lines_taken >= 2) {
    diagnostic.continued_line = shown_line(last_line);
  }
  return diagnostic;
}

}  // namespace zavuro
