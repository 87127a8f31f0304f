#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "parser/error.hpp"
#include "parser/extern_texts.hpp"
#include "parser/model.hpp"

namespace qor_cli {

// Why a document was not accepted: one of the run's extern values did not
// parse, or the document itself did not.
using DocumentFailure = std::variant<zavuro::ExternTextError, zavuro::QORError>;

// A failure with the bytes [statement_begin, statement_end) of the statement
// it was found in (none for a bad extern value, which lies in no statement).
struct PlacedFailure {
  DocumentFailure failure;
  std::size_t statement_begin = 0;
  std::size_t statement_end = 0;
};

// Parses documents as the module does: like `parse` when the run has no
// extern values, like `parse_with_externals` when it has. The extern values
// are parsed once, and a bad one fails every document. Safe to share between
// threads.
class DocumentParser {
 public:
  explicit DocumentParser(const std::optional<zavuro::ExternTexts>& extern_texts);

  std::expected<zavuro::QORQueryFile, DocumentFailure> parse(std::string_view text) const;
  // Every error of the document, the one `parse` gives first (see
  // all_document_errors); none for a valid one. A bad extern value is the
  // only failure.
  std::vector<PlacedFailure> all_errors(std::string_view text) const;

 private:
  std::optional<std::expected<zavuro::ExternalValues, zavuro::ExternTextError>> externals_;
  std::size_t extern_text_bytes_ = 0;
};

}  // namespace qor_cli
