#pragma once

#include <cstddef>
#include <expected>
#include <string_view>

#include "parser/build_context.hpp"
#include "parser/error.hpp"
#include "parser/model.hpp"
#include "parser/pipeline.hpp"
#include "parser/variable_table.hpp"
#include "tree/parse_tree.hpp"

namespace zavuro {

// Builds the statements of one document in order, keeping what they bind and
// the document's one expansion budget between them. A statement that fails
// binds nothing and leaves the budget as it found it, so a caller may go on
// with the next one.
class StatementBuilder {
 public:
  // `input_size` is what the expansion bound scales with: the document's
  // bytes and those of the texts its extern values came from.
  StatementBuilder(ExternalValues externals, std::size_t input_size,
                   std::size_t minimum_expansion_limit = ExpansionBudget::kMinimumLimit);

  // Builds one child of a `file` node: an extern declaration or an assignment
  // binds its variable, a requirement is appended to `document`, the end of
  // input does nothing.
  std::expected<void, QORError> build(const ParseNode& statement, QORQueryFile& document);

  // Drops the binding of `name`, if any, so that later uses find it undefined.
  void forget(std::string_view name);

  bool has_external(std::string_view name) const;

  // The extern values it was given, unchanged by the statements built.
  ExternalValues take_externals() && { return std::move(externals_); }

  // Whether a statement failed because the document expands too much: the
  // document as a whole is then refused, whatever follows.
  bool expansion_exhausted() const { return expansion_exhausted_; }

 private:
  VariableTable variables_;
  ExpansionBudget budget_;
  ExternalValues externals_;
  bool expansion_exhausted_ = false;
};

}  // namespace zavuro
