#include <algorithm>
#include <string>

#include "parser/build_context.hpp"

namespace zavuro {

ExpansionBudget::ExpansionBudget(std::size_t input_size)
    : limit_(std::max(kMinimumLimit, kLimitPerInputByte * input_size)) {}

std::expected<void, QORError> ExpansionBudget::spend(const ParseNode& node, std::size_t cost) {
  if (cost > limit_ - spent_) {
    return std::unexpected(
        make_located_error(node, "document expands too much: variables are copied into more than " +
                                     std::to_string(limit_) + " selectors and bytes of text"));
  }
  spent_ += cost;
  return {};
}

}  // namespace zavuro
