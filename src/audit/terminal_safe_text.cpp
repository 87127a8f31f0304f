#include "audit/terminal_safe_text.hpp"

#include <cstddef>

#include "base/echoed_text.hpp"
#include "base/utf8_decoding.hpp"

namespace zavuro::audit {
namespace {

bool is_terminal_control(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F) ||
         (code_point >= 0x202A && code_point <= 0x202E) ||
         (code_point >= 0x2066 && code_point <= 0x2069);
}

}  // namespace

std::string terminal_safe_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    // A byte that is not UTF-8 decodes to U+FFFD, no control: kept as it is.
    const DecodedCharacter character = decode_utf8(text.substr(at));
    if (is_terminal_control(character.code_point)) {
      append_u_escape(out, character.code_point);
    } else {
      out.append(text.substr(at, character.length));
    }
    at += character.length;
  }
  return out;
}

}  // namespace zavuro::audit
