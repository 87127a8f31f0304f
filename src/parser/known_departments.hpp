#pragma once

#include <string_view>

namespace zavuro {

// Whether `code` is in the catalog of departments, as is_known_department
// says, by one table of packed codes made on first use: every class argument
// asks, so the answer takes a probe or two of a small table.
bool is_catalog_department(std::string_view code);

}  // namespace zavuro
