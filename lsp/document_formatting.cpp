/*
 * Answers formatting requests by laying out the entire text and comparing the result with the
 * original bytes. Both entry points use one helper that turns a layout failure into a
 * RequestFailed error, so text that cannot be laid out gets no edit. An empty edit array means the
 * layout changes nothing. The positions passed in must belong to the same text, since byte offsets
 * and line numbers are converted through them throughout.
 */
#include "document_formatting.hpp"

#include <algorithm>
#include <string>

#include "format/format_document.hpp"
#include "hints/hint.hpp"
#include "parser/error_chain.hpp"

namespace qor_lsp {
namespace {

// The place is taken from the error's diagnostic if it has one, else from the number that was too
// large, else the line carries no place at all.
std::string error_line(std::string_view text, const zavuro::QORError& error) {
  const std::string headline = zavuro::link_message(error.links().front());
  if (const zavuro::Diagnostic* diagnostic = zavuro::error_diagnostic(error)) {
    return std::to_string(diagnostic->start_line) + ":" + std::to_string(diagnostic->start_column) +
           ": error: " + headline;
  }
  if (std::optional<zavuro::TextPlace> number = zavuro::too_large_number_place(text, error)) {
    return std::to_string(number->position.line) + ":" + std::to_string(number->position.column) +
           ": error: " + headline;
  }
  return "error: " + headline;
}

std::expected<std::string, FeatureError> formatted(std::string_view text) {
  auto layout = zavuro::format_document(text);
  if (!layout) {
    return std::unexpected(
        FeatureError{error_codes::kRequestFailed, error_line(text, layout.error())});
  }
  return std::move(*layout);
}

}  // namespace

JsonResult format_whole_document(std::string_view text, const TextPositions& positions) {
  auto layout = formatted(text);
  if (!layout) {
    return std::unexpected(std::move(layout.error()));
  }
  nlohmann::json edits = nlohmann::json::array();
  if (*layout != text) {
    edits.push_back({{"range", positions.range(0, text.size())}, {"newText", std::move(*layout)}});
  }
  return edits;
}

JsonResult format_document_range(std::string_view text, const TextPositions& positions,
                                 const nlohmann::json& range) {
  std::optional<std::size_t> start;
  std::optional<std::size_t> end;
  if (range.is_object() && range.contains("start") && range.contains("end")) {
    start = positions.offset(range["start"]);
    end = positions.offset(range["end"]);
  }
  if (!start || !end) {
    return std::unexpected(
        FeatureError{error_codes::kInvalidParams, "the range has a start and an end position"});
  }
  if (*end < *start) {
    std::swap(start, end);
  }
  auto layout = formatted(text);
  if (!layout) {
    return std::unexpected(std::move(layout.error()));
  }
  nlohmann::json edits = nlohmann::json::array();
  if (*layout == text) {
    return edits;
  }
  const std::string_view after = *layout;
  const std::size_t limit = std::min(text.size(), after.size());
  std::size_t same_start = 0;
  while (same_start < limit && text[same_start] == after[same_start]) {
    ++same_start;
  }
  std::size_t same_end = 0;
  // Stopping at limit - same_start keeps the common end from overlapping the common start. For
  // "aa" against "aaa" the start takes 2 bytes and the end may take none; otherwise the changed
  // part would end before it began.
  while (same_end < limit - same_start &&
         text[text.size() - 1 - same_end] == after[after.size() - 1 - same_end]) {
    ++same_end;
  }
  // The changed bytes widened to whole lines, so that the edit never splits
  // a character or a line break; what is added on either side is the same in
  // both texts.
  auto line_of = [&](std::size_t offset) {
    return positions.position(offset)["line"].get<std::size_t>();
  };
  auto next_line_start = [&](std::size_t line) {
    return line + 1 < positions.line_count() ? positions.line_start(line + 1) : text.size();
  };
  const std::size_t changed_start = positions.line_start(line_of(same_start));
  std::size_t changed_end = text.size() - same_end;
  // A changed end that already sits at a line's start stays there, as moving it would pull in an
  // untouched line.
  if (const std::size_t line = line_of(changed_end); positions.line_start(line) != changed_end) {
    changed_end = next_line_start(line);
  }
  // Counted from the end, this length holds for both texts. For "a\nb  \nc" laid out as "a\nb\nc",
  // bytes 2 to 6 change and 1 is kept, so the new text is 5 - 1 - 2 = 2 bytes from offset 2:
  // "b\n".
  const std::size_t kept_end = text.size() - changed_end;
  // The range is taken as whole lines: from its first line's start to its
  // last line's end.
  const std::size_t first_line = line_of(*start);
  // A range that ends at column 0 of a line still takes in that whole line.
  const std::size_t last_line = line_of(*end);
  const std::size_t lines_start = positions.line_start(first_line);
  const std::size_t lines_end = next_line_start(last_line);
  if (changed_start < lines_start || changed_end > lines_end) {
    return std::unexpected(
        FeatureError{error_codes::kRequestFailed,
                     "the layout would change text outside the selected lines; format the "
                     "whole document instead"});
  }
  edits.push_back({{"range", positions.range(changed_start, changed_end)},
                   {"newText", std::string(after.substr(
                                   changed_start, after.size() - kept_end - changed_start))}});
  return edits;
}

}  // namespace qor_lsp
