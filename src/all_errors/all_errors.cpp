#include "all_errors/all_errors.hpp"

#include <algorithm>
#include <utility>

#include "all_errors/statement_checks.hpp"
#include "parser/input_size_limit.hpp"
#include "stack/enough_stack.hpp"

namespace zavuro {
namespace {

// The library's error first; then the others of the statement pass, in the
// order of the statements they lie in, without the one that is the library's.
std::vector<QORError> after_first_error(QORError first, std::vector<StatementError> found) {
  // Normally the pass's first error; after a syntax error, the pass also
  // finds the semantic errors of the statements before it.
  std::vector<QORError> errors;
  errors.reserve(found.size() + 1);
  auto same = std::ranges::find_if(found, [&](const StatementError& error) {
    return error.error == first;
  });
  errors.push_back(std::move(first));
  for (auto error = found.begin(); error != found.end(); ++error) {
    if (error != same) {
      errors.push_back(std::move(error->error));
    }
  }
  return errors;
}

std::vector<QORError> document_errors(std::string_view text, const ExternalValues& externals,
                                      std::size_t external_text_bytes, AllErrorsOptions options,
                                      std::size_t minimum_expansion_limit) {
  if (text.size() > kLargestInputBytes) {
    return {parse_file_with_externals(text, {}).error()};
  }
  StatementErrors found;
  if (options.unprovided == UnprovidedExterns::Unknown) {
    found = statement_errors(text, externals, external_text_bytes, options.unprovided,
                             minimum_expansion_limit);
    if (found.unknown_externs || found.errors.empty()) {
      std::vector<QORError> errors;
      errors.reserve(found.errors.size());
      for (StatementError& error : found.errors) {
        errors.push_back(std::move(error.error));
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
  return after_first_error(std::move(document.error()), std::move(found.errors));
}

}  // namespace

std::vector<QORError> all_document_errors(std::string_view text, const ExternalValues& externals,
                                          std::size_t external_text_bytes,
                                          AllErrorsOptions options) {
  return all_document_errors_with_expansion_minimum(text, externals, external_text_bytes, options,
                                                    ExpansionBudget::kMinimumLimit);
}

std::vector<QORError> all_document_errors_with_expansion_minimum(
    std::string_view text, const ExternalValues& externals, std::size_t external_text_bytes,
    AllErrorsOptions options, std::size_t minimum_expansion_limit) {
  return with_enough_stack([&] {
    return document_errors(text, externals, external_text_bytes, options,
                           minimum_expansion_limit);
  });
}

}  // namespace zavuro
