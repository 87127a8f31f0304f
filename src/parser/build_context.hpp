#pragma once

#include <cstddef>
#include <expected>

#include "grammar/parse_tree.hpp"
#include "parser/error.hpp"
#include "parser/variable_table.hpp"

namespace zavuro {

// Variables are copied into every place that uses them, so a short document
// can ask for an enormous amount of copying. The budget counts the selectors a
// document builds and the bytes of text it copies from variables, and stops
// the build once the count passes a bound that no real document meets:
// max(1,000,000, 4 × input size in bytes). A document that copies nothing
// never reaches it, since each selector takes several bytes of input.
class ExpansionBudget {
 public:
  static constexpr std::size_t kMinimumLimit = 1'000'000;
  static constexpr std::size_t kLimitPerInputByte = 4;

  explicit ExpansionBudget(std::size_t input_size);

  // Adds `cost` (selectors about to be built at `node`, bytes of text about to
  // be copied there) to the count; fails with a located error over `node` when
  // the total would pass the limit.
  std::expected<void, QORError> spend(const ParseNode& node, std::size_t cost);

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
