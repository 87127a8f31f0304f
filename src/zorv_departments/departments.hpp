#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace zavuro {

// The department catalog, sorted by bytes; built from its constant text on
// first use, safely under concurrent first use, then only read.
std::span<const std::string_view> ZORV_DEPARTMENTS_LIST();

bool is_known_department(std::string_view code);

// The catalog code nearest to `code`; none only for an empty catalog.
std::optional<std::string_view> suggest_department(std::string_view code);

}  // namespace zavuro
