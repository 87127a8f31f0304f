#include "debug_text/quoted_text.hpp"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>

#include "debug_text/unicode_tables.hpp"

namespace vazazade {

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

struct DecodedCharacter {
  char32_t code_point;
  std::size_t length;  // bytes consumed
};

// Decodes the UTF-8 sequence at the start of `bytes` (never empty). An invalid
// or truncated sequence, an overlong form or an encoded surrogate yields
// U+FFFD and consumes one byte.
DecodedCharacter decode_utf8(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) {
    return {lead, 1};
  }
  std::size_t length = 0;
  char32_t code_point = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code_point = lead & 0x1F;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code_point = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code_point = lead & 0x07;
    minimum = 0x10000;
  } else {
    return {kReplacementCharacter, 1};
  }
  if (bytes.size() < length) {
    return {kReplacementCharacter, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto continuation = static_cast<unsigned char>(bytes[i]);
    if ((continuation & 0xC0) != 0x80) {
      return {kReplacementCharacter, 1};
    }
    code_point = (code_point << 6) | (continuation & 0x3F);
  }
  const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  if (code_point < minimum || code_point > 0x10FFFF || surrogate) {
    return {kReplacementCharacter, 1};
  }
  return {code_point, length};
}

// The one-letter escape of `code_point`, or 0 when it has none.
char short_escape(char32_t code_point) {
  switch (code_point) {
    case U'"':
      return '"';
    case U'\\':
      return '\\';
    case U'\0':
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

void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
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
    if (run_end == text.size()) {
      break;
    }
    const DecodedCharacter character = decode_utf8(text.substr(run_end));
    append_character(out, character.code_point);
    next = run_end + character.length;
  }
  out.push_back('"');
}

}  // namespace vazazade
