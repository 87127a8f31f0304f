#pragma once

#include <cstddef>
#include <expected>
#include <vector>

#include "parser/build_context.hpp"
#include "parser/error.hpp"
#include "parser/model.hpp"
#include "parser/pipeline.hpp"
#include "parser/variable_table.hpp"
#include "tree/parse_tree.hpp"

namespace zavuro {

// Selectors with what they cost to copy (those inside nested queries
// included) and how deeply queries nest inside them (0 when none is a nested
// query). Nesting through variables counts too, so a built document never
// nests deeper than kMaxNestingDepth.
struct BuiltSelectors {
  std::vector<Selector> selectors;
  ValueCost cost;
  std::size_t nesting_depth = 0;
};

struct BuiltQuery {
  QORQuery query;
  ValueCost cost;                 // the cost of the query's selectors, nested ones included
  std::size_t nesting_depth = 0;  // 1 + the depth of its selectors
};

std::expected<BuiltQuery, QORError> build_query(const ParseNode& statement,
                                                const BuildContext& context, bool top_level);
std::expected<BuiltSelectors, QORError> build_selector_list(const ParseNode& node,
                                                            const BuildContext& context);
std::expected<BuiltSelectors, QORError> build_selector_single(const ParseNode& node,
                                                              const BuildContext& context);

// The steps below add what a node yields to the end of `into`, so that each
// selector is made once, in its place, and a nested query's selectors go
// straight into its query. On failure `into` may hold part of what the node
// yields; the caller drops it with the error.
//
// The query of a nested `statement` node, as one selector.
std::expected<void, QORError> append_nested_query(const ParseNode& statement,
                                                  const BuildContext& context,
                                                  BuiltSelectors& into);
// The selectors of a `selector_list` node, or of one `selector_single` node.
std::expected<void, QORError> append_selector_list(const ParseNode& node,
                                                   const BuildContext& context,
                                                   BuiltSelectors& into);
std::expected<void, QORError> append_selector_single(const ParseNode& node,
                                                     const BuildContext& context,
                                                     BuiltSelectors& into);
// A function call is one selector with no nested query.
std::expected<Selector, QORError> build_function_selector(const ParseNode& xyz,
                                                          const BuildContext& context);
// The same selector made at the end of `into`; yields the bytes of its own
// texts. On failure `into` is left as it was.
std::expected<std::size_t, QORError> append_function_selector(const ParseNode& xyz,
                                                              const BuildContext& context,
                                                              std::vector<Selector>& into);

std::expected<VariableBinding, QORError> build_var_value(const ParseNode& node,
                                                         const BuildContext& context);
// `input_size` is what the expansion bound scales with: the document's bytes
// and those of the texts its extern values came from.
std::expected<QORQueryFile, QORError> build_file(
    const ParseNode& file, ExternalValues externals, std::size_t input_size,
    std::size_t minimum_expansion_limit = ExpansionBudget::kMinimumLimit);

}  // namespace zavuro
