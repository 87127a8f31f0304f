/*
 * Parses documents against one set of extern values, which the constructor parses once.
 * `externals_` has three states: empty when the run has no values, an error when one is bad, or
 * the parsed values. Both methods must rule out the error before they dereference twice.
 */
#include "document_parsing.hpp"

#include <utility>

#include "all_errors/all_errors.hpp"
#include "parser/pipeline.hpp"

namespace qor_cli {

DocumentParser::DocumentParser(const std::optional<zavuro::ExternTexts>& extern_texts) {
  if (extern_texts) {
    externals_ = zavuro::parse_extern_texts(*extern_texts);
    extern_text_bytes_ = zavuro::extern_text_bytes(*extern_texts);
  }
}

std::expected<zavuro::QORQueryFile, DocumentFailure> DocumentParser::parse(
    std::string_view text) const {
  if (externals_ && !*externals_) {
    // Copied, not moved: the same error has to answer every later document.
    return std::unexpected(DocumentFailure(externals_->error()));
  }
  std::expected<zavuro::QORQueryFile, zavuro::QORError> document =
      externals_ ? zavuro::parse_file_with_externals(text, **externals_, extern_text_bytes_)
                 : zavuro::parse_file(text);
  if (!document) {
    return std::unexpected(DocumentFailure(std::move(document.error())));
  }
  return *std::move(document);
}

std::vector<PlacedFailure> DocumentParser::all_errors(std::string_view text) const {
  std::vector<PlacedFailure> failures;
  if (externals_ && !*externals_) {
    failures.push_back(PlacedFailure{DocumentFailure(externals_->error()), 0, 0});
    return failures;
  }
  // An empty set stands in for no values here, where `parse` calls a separate function; the byte
  // count is then still 0.
  const zavuro::ExternalValues no_externals;
  for (zavuro::DocumentError& error : zavuro::all_document_errors_in_statements(
           text, externals_ ? **externals_ : no_externals, extern_text_bytes_)) {
    failures.push_back(PlacedFailure{DocumentFailure(std::move(error.error)), error.statement_begin,
                                     error.statement_end});
  }
  return failures;
}

}  // namespace qor_cli
