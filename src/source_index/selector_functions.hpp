#pragma once

#include <optional>
#include <string_view>

#include "source_index/source_token.hpp"

namespace zavuro {

// The function's name in capitals ("RANGE_TAG").
std::string_view selector_function_name(SelectorFunction function);

// The function a name spells, all in capitals or all in small letters.
std::optional<SelectorFunction> selector_function_named(std::string_view name);

}  // namespace zavuro
