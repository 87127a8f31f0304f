#pragma once

#include <cstdint>

#include "tree/rule.hpp"

namespace zavuro {

// One node in twelve bytes: its span, and one word holding its rule in the top
// bits and its extent (the number of nodes its subtree takes, itself included)
// in the others.
struct PackedNode {
  std::uint32_t start;
  std::uint32_t end;
  std::uint32_t rule_and_extent;
};

inline constexpr unsigned kRuleBits = 6;
inline constexpr unsigned kExtentBits = 32 - kRuleBits;
static_assert(kRuleCount <= (std::uint32_t{1} << kRuleBits));

// The extent field's largest value: the extent does not fit and is kept aside.
inline constexpr std::uint32_t kExtentKeptAside = (std::uint32_t{1} << kExtentBits) - 1;

constexpr std::uint32_t pack_rule_and_extent(Rule rule, std::uint32_t extent) {
  return (static_cast<std::uint32_t>(rule) << kExtentBits) | extent;
}

constexpr Rule packed_rule(std::uint32_t rule_and_extent) {
  return static_cast<Rule>(rule_and_extent >> kExtentBits);
}

constexpr std::uint32_t packed_extent(std::uint32_t rule_and_extent) {
  return rule_and_extent & kExtentKeptAside;
}

constexpr std::uint32_t with_extent(std::uint32_t rule_and_extent, std::uint32_t extent) {
  return (rule_and_extent & ~kExtentKeptAside) | extent;
}

}  // namespace zavuro
