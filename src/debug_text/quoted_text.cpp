/*
 * Quotes text for debug output by alternating two steps: a run of plain ASCII is copied in bulk,
 * then the one character that ended it is decoded and written escaped or as itself. Output is only
 * appended, so what the string already holds stays.
 */
#include "debug_text/quoted_text.hpp"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>

#include "base/unicode_tables.hpp"
#include "base/utf8_decoding.hpp"

namespace vazazade {

namespace {

using zavuro::append_utf8;
using zavuro::decode_utf8;
using zavuro::DecodedCharacter;
using zavuro::is_grapheme_extend;
using zavuro::is_printable;

// The one-letter escape of `code_point`, or 0 when it has none.
char short_escape(char32_t code_point) {
  switch (code_point) {
    case U'"':
      return '"';
    case U'\\':
      return '\\';
    case U'\0':
      // The digit '0', not the value 0, which means no escape.
      return '0';
    case U'\t':
      return 't';
    case U'\r':
      return 'r';
    case U'\n':
      return 'n';
    default:
      return 0;
  }
}

void append_unicode_escape(std::string& out, char32_t code_point) {
  std::array<char, 8> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(),
                                    static_cast<std::uint32_t>(code_point), 16);
  out.append("\\u{");
  out.append(digits.data(), result.ptr);
  out.push_back('}');
}

void append_character(std::string& out, char32_t code_point) {
  if (const char escape = short_escape(code_point); escape != 0) {
    out.push_back('\\');
    out.push_back(escape);
  } else if (!is_printable(code_point) || is_grapheme_extend(code_point)) {
    append_unicode_escape(out, code_point);
  } else {
    append_utf8(out, code_point);
  }
}

// The bytes that stand for themselves between the quotes: printable ASCII
// but the quote and the backslash.
bool is_plain_ascii(char byte) {
  // Bytes from 0x80 up fail whether char is signed (negative) or unsigned, so they reach the
  // decoder.
  return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
}

}  // namespace

void append_quoted_text(std::string& out, std::string_view text) {
  out.push_back('"');
  std::size_t next = 0;
  while (next < text.size()) {
    std::size_t run_end = next;
    while (run_end < text.size() && is_plain_ascii(text[run_end])) {
      ++run_end;
    }
    out.append(text.data() + next, run_end - next);
    // Stops before decoding an empty rest.
    if (run_end == text.size()) {
      break;
    }
    const DecodedCharacter character = decode_utf8(text.substr(run_end));
    append_character(out, character.code_point);
    // Advances by source bytes consumed, not by the length of the escape written.
    next = run_end + character.length;
  }
  out.push_back('"');
}

}  // namespace vazazade
