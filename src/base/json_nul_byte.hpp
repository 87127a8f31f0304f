#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zavuro {

// nlohmann's lexer takes a NUL byte between tokens for the end of the input:
// a text is accepted up to it and the bytes after it are never read. The
// readers of JSON refuse such a NUL as any other stray byte there, by parsing
// again the text that stray_byte_for_nul gives.

// The offset of the NUL that a parse of `text` took for the end of the input:
// its first NUL, if the parse succeeded (`error_offset` empty) or failed at it
// for an unexpected end of input.
std::optional<std::size_t> nul_taken_for_end(std::string_view text,
                                             std::optional<std::size_t> error_offset,
                                             bool unexpected_end);

// `text` up to `nul`, and U+0001, a byte no JSON text holds, in its place:
// its parse fails at that byte as for any stray byte.
std::string stray_byte_for_nul(std::string_view text, std::size_t nul);

// How nlohmann shows the stand-in and the NUL in what it "last read".
inline constexpr std::string_view kShownStandIn = "<U+0001>";
inline constexpr std::string_view kShownNul = "<U+0000>";

}  // namespace zavuro
