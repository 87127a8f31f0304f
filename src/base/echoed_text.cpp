#include "base/echoed_text.hpp"

#include <cstdint>

#include "base/unicode_tables.hpp"
#include "base/utf8_decoding.hpp"

namespace zavuro {

namespace {

constexpr std::string_view kEllipsis = "\u2026";

void append_json_character(std::string& out, char32_t code_point) {
  switch (code_point) {
    case U'"':
      out += "\\\"";
      return;
    case U'\\':
      out += "\\\\";
      return;
    case U'\b':
      out += "\\b";
      return;
    case U'\f':
      out += "\\f";
      return;
    case U'\n':
      out += "\\n";
      return;
    case U'\r':
      out += "\\r";
      return;
    case U'\t':
      out += "\\t";
      return;
    default:
      break;
  }
  if (is_printable(code_point) && !is_grapheme_extend(code_point)) {
    append_utf8(out, code_point);
  } else if (code_point < 0x10000) {
    append_u_escape(out, code_point);
  } else {
    // Beyond 16 bits a character needs a surrogate pair. U+E0001 has offset 0xD0001, whose upper
    // bits 0x340 give db40 and lower bits 0x001 give dc01.
    const std::uint32_t offset = code_point - 0x10000;
    append_u_escape(out, 0xD800 + (offset >> 10));
    append_u_escape(out, 0xDC00 + (offset & 0x3FF));
  }
}

}  // namespace

void append_u_escape(std::string& out, std::uint32_t unit) {
  constexpr char kDigits[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) {
    out.push_back(kDigits[(unit >> shift) & 0xF]);
  }
}

std::string echoed_json_string(std::string_view text) {
  std::string out = "\"";
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++characters) {
    // Tested before decoding, so a text of exactly 64 characters gets no ellipsis. Characters are
    // counted, not the longer escapes written for them.
    if (characters == kEchoedCharacters) {
      out += kEllipsis;
      break;
    }
    const DecodedCharacter character = decode_utf8(text.substr(at));
    append_json_character(out, character.code_point);
    at += character.length;
  }
  out.push_back('"');
  return out;
}

}  // namespace zavuro
