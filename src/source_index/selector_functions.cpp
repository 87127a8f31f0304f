/*
 * Translates selector functions to and from their spellings through one table, which the scanner
 * consults for a whole word that is not a keyword.
 */
#include "source_index/selector_functions.hpp"

#include <array>

namespace zavuro {
namespace {

struct Spelling {
  std::string_view upper;
  std::string_view lower;
};

// A row's position is the enum value in both lookups, so rows must keep the order of
// SelectorFunction: TAG_DEPT stands at 3, the value of TagDept.
constexpr std::array<Spelling, kSelectorFunctionCount> kSpellings = {{
    {"CLASS", "class"},
    {"PLACEMENT", "placement"},
    {"TAG", "tag"},
    {"TAG_DEPT", "tag_dept"},
    {"DIST", "dist"},
    {"DIST_DEPT", "dist_dept"},
    {"RANGE", "range"},
    {"RANGE_DIST", "range_dist"},
    {"RANGE_TAG", "range_tag"},
}};

}  // namespace

std::string_view selector_function_name(SelectorFunction function) {
  return kSpellings[static_cast<std::size_t>(function)].upper;
}

std::optional<SelectorFunction> selector_function_named(std::string_view name) {
  for (std::size_t i = 0; i < kSpellings.size(); ++i) {
    if (name == kSpellings[i].upper || name == kSpellings[i].lower) {
      return static_cast<SelectorFunction>(i);
    }
  }
  return std::nullopt;
}

}  // namespace zavuro
