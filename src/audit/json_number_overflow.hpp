#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zavuro::audit {

// nlohmann's parser refuses a number too large for a double (1e400) as if the
// text were not JSON, wherever it stands, even where the reader ignores the
// value. This returns a copy of `text` in which every such number that stands
// where a value may stand is written 0e0 and padded with spaces to its
// length, a number still and every later byte at its place, or nullopt when
// the text holds none.
std::optional<std::string> with_overflowing_numbers_replaced(std::string_view text);

}  // namespace zavuro::audit
