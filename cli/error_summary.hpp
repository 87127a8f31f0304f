#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "document_parsing.hpp"
#include "hints/hint.hpp"

namespace qor_cli {

// Where in the document an error lies, 1-based as the report shows it. A
// point has no end; a stretch ends at the column just after its last
// character.
struct ErrorLocation {
  std::size_t line = 1;
  std::size_t column = 1;
  std::optional<std::size_t> end_line;
  std::optional<std::size_t> end_column;
};

// An error as tools consume it: its location in the document (none for an
// error without one, or for a bad extern value, which lies outside the
// document), a one-line message and the full report; and what the command
// line adds for people: the place it shows (the error's location, or the one
// found in the text for a number too large), the outermost message, and help.
struct ErrorSummary {
  std::optional<ErrorLocation> location;
  std::string message;
  std::string report;

  std::optional<ErrorLocation> shown_location;
  std::string headline;
  // What a syntax error expected, in plain words; about the shown location.
  std::optional<std::string> expected_help;
  std::optional<zavuro::Hint> hint;
};

// `text` is the document that failed.
ErrorSummary summarize(const DocumentFailure& failure, std::string_view text);

// What the error alone gives: its location (also the shown one), message,
// report and headline; no help.
ErrorSummary summarize_without_help(const zavuro::QORError& error);

}  // namespace qor_cli
