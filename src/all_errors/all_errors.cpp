#include "all_errors/all_errors.hpp"

namespace zavuro {

// Placeholder until the resuming pass lands: the library's first error only.
std::vector<QORError> all_document_errors(std::string_view text, const ExternalValues& externals,
                                          std::size_t external_text_bytes,
                                          AllErrorsOptions /*options*/) {
  std::vector<QORError> errors;
  auto document = parse_file_with_externals(text, externals, external_text_bytes);
  if (!document) {
    errors.push_back(std::move(document.error()));
  }
  return errors;
}

}  // namespace zavuro
