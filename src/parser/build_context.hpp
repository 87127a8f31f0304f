#pragma once

#include <cstddef>
#include <expected>

#include "grammar/parse_tree.hpp"
#include "parser/error.hpp"
#include "parser/variable_table.hpp"

namespace zavuro {

// Variables are copied into every place that uses them, so a short document
// can ask for an enormous amount of copying. The budget counts the selectors a
// document builds, copies included, and stops the build once the count passes
// a bound that no real document meets: max(1,000,000, input size in bytes).
class ExpansionBudget {
 public:
  static constexpr std::size_t kMinimumLimit = 1'000'000;

  explicit ExpansionBudget(std::size_t input_size);

  // Adds `selector_count` selectors about to be built at `node`; fails with a
  // located error over `node` when the total would pass the limit.
  std::expected<void, QORError> spend(const ParseNode& node, std::size_t selector_count);

  std::size_t limit() const { return limit_; }
  std::size_t spent() const { return spent_; }

 private:
  std::size_t limit_;
  std::size_t spent_ = 0;
};

// What every builder below the file builder reads: the variables bound so far,
// the budget of the document being built and how many queries enclose the
// node being built.
struct BuildContext {
  const VariableTable& variables;
  ExpansionBudget& budget;
  std::size_t enclosing_queries = 0;
};

}  // namespace zavuro
