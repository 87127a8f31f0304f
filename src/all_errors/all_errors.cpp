#include "all_errors/all_errors.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include "all_errors/statement_checks.hpp"
#include "base/input_size_limit.hpp"
#include "stack/enough_stack.hpp"

namespace zavuro {
namespace {

DocumentError in_statement(StatementError found) {
  return DocumentError{std::move(found.error), found.span.begin, found.span.end};
}

// The statement of the library's error when the pass did not find the same
// one (it stopped before): the one holding its first located link.
DocumentError placed_alone(QORError error, std::string_view text) {
  for (const ErrorLink& link : error.links()) {
    if (const auto* located = std::get_if<LocatedLink>(&link)) {
      for (StatementSpan span : statement_spans(text)) {
        if (located->diagnostic.start < span.end || span.end == text.size()) {
          return DocumentError{std::move(error), span.begin, span.end};
        }
      }
    }
  }
  return DocumentError{std::move(error), 0, text.size()};
}

// The library's error first; then the others of the statement pass, in the
// order of the statements they lie in, without the one that is the library's.
// That is the pass's first unless the library's is a syntax error: the
// library checks nothing before it, the pass checks the statements before.
std::vector<DocumentError> after_first_error(QORError first, std::vector<StatementError> found,
                                             std::string_view text) {
  std::vector<DocumentError> errors;
  errors.reserve(found.size() + 1);
  auto same = std::ranges::find_if(
      found, [&](const StatementError& error) { return error.error == first; });
  if (same == found.end()) {
    errors.push_back(placed_alone(std::move(first), text));
  } else {
    errors.push_back(in_statement(std::move(*same)));
  }
  errors.front().library_error = true;
  for (auto error = found.begin(); error != found.end(); ++error) {
    if (error != same) {
      errors.push_back(in_statement(std::move(*error)));
    }
  }
  return errors;
}

std::vector<DocumentError> document_errors(std::string_view text, const ExternalValues& externals,
                                           std::size_t external_text_bytes,
                                           AllErrorsOptions options,
                                           std::size_t minimum_expansion_limit) {
  if (text.size() > kLargestInputBytes) {
    return {DocumentError{parse_file(text).error(), 0, text.size(), true}};
  }
  StatementErrors found;
  if (options.unprovided == UnprovidedExterns::Unknown) {
    found = statement_errors(text, externals, external_text_bytes, options.unprovided,
                             minimum_expansion_limit);
    if (found.unknown_externs || found.errors.empty()) {
      std::vector<DocumentError> errors;
      errors.reserve(found.errors.size());
      for (StatementError& error : found.errors) {
        errors.push_back(in_statement(std::move(error)));
      }
      return errors;
    }
  }
  // Every declared extern has a value: the first error is the library's.
  auto document = parse_file_with_expansion_minimum(text, externals, external_text_bytes,
                                                    minimum_expansion_limit);
  if (document) {
    return {};
  }
  if (options.unprovided == UnprovidedExterns::Error) {
    found = statement_errors(text, externals, external_text_bytes, options.unprovided,
                             minimum_expansion_limit);
  }
  return after_first_error(std::move(document.error()), std::move(found.errors), text);
}

}  // namespace

std::vector<QORError> all_document_errors(std::string_view text, const ExternalValues& externals,
                                          std::size_t external_text_bytes,
                                          AllErrorsOptions options) {
  std::vector<QORError> errors;
  for (DocumentError& error :
       all_document_errors_in_statements(text, externals, external_text_bytes, options)) {
    errors.push_back(std::move(error.error));
  }
  return errors;
}

std::vector<DocumentError> all_document_errors_in_statements(std::string_view text,
                                                             const ExternalValues& externals,
                                                             std::size_t external_text_bytes,
                                                             AllErrorsOptions options) {
  return all_document_errors_with_expansion_minimum(text, externals, external_text_bytes, options,
                                                    ExpansionBudget::kMinimumLimit);
}

std::vector<DocumentError> all_document_errors_with_expansion_minimum(
    std::string_view text, const ExternalValues& externals, std::size_t external_text_bytes,
    AllErrorsOptions options, std::size_t minimum_expansion_limit) {
  return with_enough_stack([&] {
    return document_errors(text, externals, external_text_bytes, options, minimum_expansion_limit);
  });
}

}  // namespace zavuro
