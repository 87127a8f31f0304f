#pragma once

#include <string>
#include <string_view>

namespace qor_cli {

// A unified diff from `before` to `after`, with three lines of context, headed
// by `---` and `+++` lines naming `name`; empty when the texts are equal. A
// last line without a line end is marked as diff(1) marks it.
std::string unified_diff(std::string_view name, std::string_view before, std::string_view after);

}  // namespace qor_cli
