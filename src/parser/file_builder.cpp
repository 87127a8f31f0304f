/*
 * Turns a whole file tree into a document by passing its children, in order, to one
 * StatementBuilder that lasts for all of them.
 */
#include "parser/builders.hpp"
#include "parser/statement_builder.hpp"
#include "parser/tree_invariants.hpp"

namespace zavuro {

std::expected<QORQueryFile, QORError> build_file(const ParseNode& file, ExternalValues externals,
                                                 std::size_t input_size,
                                                 std::size_t minimum_expansion_limit) {
  require_rule(file, Rule::file);
  StatementBuilder statements(std::move(externals), input_size, minimum_expansion_limit);
  QORQueryFile document;
  for (ParseNode child : file.children()) {
    // The first failure ends the build, and the partly filled document is discarded.
    if (auto built = statements.build(child, document); !built) {
      return std::unexpected(std::move(built.error()));
    }
  }
  return document;
}

}  // namespace zavuro
