#pragma once

#include <cstddef>
#include <expected>

#include "parser/error.hpp"
#include "parser/value_cost.hpp"
#include "parser/variable_table.hpp"
#include "tree/parse_tree.hpp"

namespace zavuro {

// Variables are copied into every place that uses them, so a short document
// can ask for an enormous amount of copying. The budget counts the selectors a
// document builds and the bytes of text it copies from variables, and stops
// the build once the count passes a bound that no real document meets:
// max(1,000,000, 4 × input size in bytes). A selector in a requirement counts
// once per query around it, since that is how often pretty JSON indents its
// lines; so every output of a document the budget lets through (compact and
// pretty JSON, debug text) is at most kOutputBytesPerUnit times the limit.
class ExpansionBudget {
 public:
  static constexpr std::size_t kMinimumLimit = 1'000'000;
  static constexpr std::size_t kLimitPerInputByte = 4;
  static constexpr std::size_t kOutputBytesPerUnit = 400;

  explicit ExpansionBudget(std::size_t input_size, std::size_t minimum_limit = kMinimumLimit);

  // Adds `cost` (selectors about to be built at `node`, bytes of text about to
  // be copied there) to the count; fails with a located error over `node` when
  // the total would pass the limit.
  std::expected<void, QORError> spend(const ParseNode& node, std::size_t cost) {
    if (cost > limit_ - spent_) [[unlikely]] {
      return refuse(node);
    }
    spent_ += cost;
    return {};
  }

  std::size_t limit() const { return limit_; }
  std::size_t spent() const { return spent_; }
  // Whether a spend has been refused.
  bool exhausted() const { return exhausted_; }

 private:
  std::expected<void, QORError> refuse(const ParseNode& node);

  std::size_t limit_;
  std::size_t spent_ = 0;
  bool exhausted_ = false;
};

// The limit of a document whose input (its text and the texts of its extern
// values) is `input_size` bytes. Only tests lower `minimum_limit`, to reach
// the limit with small documents.
std::size_t expansion_limit(std::size_t input_size,
                            std::size_t minimum_limit = ExpansionBudget::kMinimumLimit);

// What every builder below the file builder reads: the variables bound so far,
// the budget of the document being built, how many queries enclose the node
// being built and whether it is built in a requirement or in a variable's
// value.
struct BuildContext {
  const VariableTable& variables;
  ExpansionBudget& budget;
  std::size_t enclosing_queries = 0;
  bool in_requirement = false;

  // What one selector built here costs: in a requirement, its depth.
  std::size_t selector_cost() const { return in_requirement ? enclosing_queries : 1; }
  // What copying a value here costs.
  std::size_t copy_cost(const ValueCost& value) const {
    return in_requirement ? value.at_depth(enclosing_queries) : value.flat();
  }
  // The context of the selectors of a query built here.
  BuildContext inside_query() const {
    return BuildContext{variables, budget, enclosing_queries + 1, in_requirement};
  }
};

}  // namespace zavuro
