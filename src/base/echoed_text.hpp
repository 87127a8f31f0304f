#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zavuro {

// Messages about an input echo at most this many characters of a text taken
// from it, and mark a cut with an ellipsis, so that a huge input never makes a
// huge message.
inline constexpr std::size_t kEchoedCharacters = 64;

// `text` as a JSON string literal for a message: cut after kEchoedCharacters
// characters with "…" before the closing quote, and every character that is
// not printable, not plain space or that extends a grapheme written as a
// \u escape, so that what the message shows is what the input holds. Bytes
// that are not UTF-8 are shown as U+FFFD.
std::string echoed_json_string(std::string_view text);

// Appends `\u` and the four small-case hex digits of the UTF-16 unit `unit`.
void append_u_escape(std::string& out, std::uint32_t unit);

}  // namespace zavuro
