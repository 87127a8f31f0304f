/*
 * Sets the bound of a document's expansion and makes the error for passing it. With the default
 * minimum, inputs up to 250,000 bytes get 1,000,000 units, and 300,000 bytes get 1,200,000.
 */
#include <algorithm>
#include <string>

#include "parser/build_context.hpp"

namespace zavuro {

std::size_t expansion_limit(std::size_t input_size, std::size_t minimum_limit) {
  return std::max(minimum_limit, ExpansionBudget::kLimitPerInputByte * input_size);
}

ExpansionBudget::ExpansionBudget(std::size_t input_size, std::size_t minimum_limit)
    : limit_(expansion_limit(input_size, minimum_limit)) {}

std::expected<void, QORError> ExpansionBudget::refuse(const ParseNode& node) {
  // The refused cost is not added to spent_, so this flag alone records the refusal.
  exhausted_ = true;
  return std::unexpected(
      make_located_error(node, "document expands too much: variables are copied into more than " +
                                   std::to_string(limit_) + " selectors and bytes of text"));
}

}  // namespace zavuro
