#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "document_parsing.hpp"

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
// document), a one-line message and the full report.
struct ErrorSummary {
  std::optional<ErrorLocation> location;
  std::string message;
  std::string report;
};

ErrorSummary summarize(const DocumentFailure& failure);

}  // namespace qor_cli
