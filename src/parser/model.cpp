#include "parser/model.hpp"

#include <array>

namespace zavuro {

std::string_view selector_variant_name(const Selector& selector) {
  static constexpr std::array<std::string_view, 10> kNames = {
      "Class",    "Placement", "Tag",       "TagCode",  "Dist",
      "DistCode", "Range",     "RangeDist", "RangeTag", "Query"};
  return kNames[selector.value.index()];
}

std::string_view kind_name(const VarValue& value) {
  static constexpr std::array<std::string_view, 5> kNames = {"selector list", "selector",
                                                             "quantity", "string", "class"};
  return kNames[value.value.index()];
}

}  // namespace zavuro
