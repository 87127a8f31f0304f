#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "parser/error.hpp"
#include "parser/pipeline.hpp"

namespace zavuro {

// What an `extern` declaration without a value is: an error, as the library
// says (the command line), or a variable of unknown value whose uses cannot be
// checked (the editor, where values are often not configured).
enum class UnprovidedExterns : std::uint8_t { Error, Unknown };

struct AllErrorsOptions {
  UnprovidedExterns unprovided = UnprovidedExterns::Error;
};

// Every error of a document, not only the first. The library stops at its
// first error; this goes on after it at the next top-level ';', keeping what
// the statements before bound (a statement that failed binds nothing), and
// reports each further error as the library would report it there. With every
// extern given a value (or UnprovidedExterns::Error), the first error is
// exactly the one parse_file_with_externals returns; the others follow in the
// order of the statements they lie in (after a syntax error, that includes the
// statements before it, which the library did not check). Nothing after an
// error that refuses the whole document (it expands too much) is checked. With
// UnprovidedExterns::Unknown, a statement that uses an unknown variable is not
// reported, and an assignment that fails so makes its variable unknown.
// docs/all-errors.md tells the whole story. Empty for a valid document. Work
// is in proportion to the document's size.
std::vector<QORError> all_document_errors(std::string_view text, const ExternalValues& externals,
                                          std::size_t external_text_bytes,
                                          AllErrorsOptions options = {});

// An error with the statement it was found in: the bytes [statement_begin,
// statement_end) of the text, the statement's ';' included. For an error
// without a location, that is the only place it has.
struct DocumentError {
  QORError error;
  std::size_t statement_begin = 0;
  std::size_t statement_end = 0;
  // Whether this is the error the library reports for the whole document
  // (always the first of the list when there is one).
  bool library_error = false;
};

// all_document_errors with the statement of each error.
std::vector<DocumentError> all_document_errors_in_statements(std::string_view text,
                                                             const ExternalValues& externals,
                                                             std::size_t external_text_bytes,
                                                             AllErrorsOptions options = {});

// The same with the floor of the expansion limit moved, as
// parse_file_with_expansion_minimum does, so that tests reach the limit with
// small documents.
std::vector<DocumentError> all_document_errors_with_expansion_minimum(
    std::string_view text, const ExternalValues& externals, std::size_t external_text_bytes,
    AllErrorsOptions options, std::size_t minimum_expansion_limit);

}  // namespace zavuro
