#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zavuro {

// The byte offset at which `text` stops being strict UTF-8 (the start of the
// first sequence that is malformed, overlong, truncated, a surrogate or above
// U+10FFFF), or nullopt if all of it is valid.
std::optional<std::size_t> first_invalid_utf8(std::string_view text);

// `text` with each byte that does not belong to a valid sequence replaced by
// U+FFFD, for showing names that are bytes (file names) in UTF-8 output.
std::string with_invalid_bytes_replaced(std::string_view text);

}  // namespace zavuro
