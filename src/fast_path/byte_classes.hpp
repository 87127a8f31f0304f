#pragma once

#include <array>
#include <cstdint>

namespace zavuro::fast_path {

// What each byte can be to the grammar's tokens, as bits of one table entry.
enum ByteClass : std::uint8_t {
  kBlank = 1,               // space, tab, CR, LF
  kSkipStart = 2,           // blanks and '/', with which a skip can begin
  kNameChar = 4,            // a-z A-Z 0-9 _
  kDigit = 8,               // 0-9
  kDepartmentChar = 16,     // A-Z &
  kLetter = 32,             // a-z A-Z
  kPlainStringChar = 64,    // ASCII but '"', CR and LF: one step inside a string
  kPlainCommentChar = 128,  // ASCII but LF: one step inside a comment
};

consteval std::array<std::uint8_t, 256> make_byte_classes() {
  std::array<std::uint8_t, 256> classes{};
  for (int byte = 0; byte < 0x80; ++byte) {
    std::uint8_t bits = 0;
    const bool upper = byte >= 'A' && byte <= 'Z';
    const bool lower = byte >= 'a' && byte <= 'z';
    const bool digit = byte >= '0' && byte <= '9';
    if (byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n') {
      bits |= kBlank;
    }
    if (upper || lower || digit || byte == '_') {
      bits |= kNameChar;
    }
    if (digit) {
      bits |= kDigit;
    }
    if (upper || byte == '&') {
      bits |= kDepartmentChar;
    }
    if (upper || lower) {
      bits |= kLetter;
    }
    if (byte != '"' && byte != '\r' && byte != '\n') {
      bits |= kPlainStringChar;
    }
    if (byte != '\n') {
      bits |= kPlainCommentChar;
    }
    if ((bits & kBlank) != 0 || byte == '/') {
      bits |= kSkipStart;
    }
    classes[static_cast<std::size_t>(byte)] = bits;
  }
  return classes;
}

inline constexpr std::array<std::uint8_t, 256> kByteClasses = make_byte_classes();

inline bool in_class(unsigned char byte, std::uint8_t classes) {
  return (kByteClasses[byte] & classes) != 0;
}

}  // namespace zavuro::fast_path
