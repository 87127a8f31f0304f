#include "json/json_scalars.hpp"

#include <array>
#include <bit>
#include <cstring>

namespace zavuro {

namespace {

// For each byte: 0 when it stands for itself, else the letter after the
// backslash of its escape ('u' for the six-byte form).
constexpr std::array<char, 256> kEscapeLetters = [] {
  std::array<char, 256> letters{};
  for (int byte = 0; byte < 0x20; ++byte) {
    letters[byte] = 'u';
  }
  letters['"'] = '"';
  letters['\\'] = '\\';
  letters['\b'] = 'b';
  letters['\t'] = 't';
  letters['\n'] = 'n';
  letters['\f'] = 'f';
  letters['\r'] = 'r';
  return letters;
}();

constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// The high bit of each byte of `word` that needs an escape. A subtraction
// borrows across bytes only from a byte that is itself flagged, so the lowest
// flag is exact, though flags above it may be spurious.
std::uint64_t escape_flags(std::uint64_t word) {
  const std::uint64_t below_space = (word - 0x20 * kEveryByte) & ~word;
  const std::uint64_t quotes = word ^ ('"' * kEveryByte);
  const std::uint64_t backslashes = word ^ ('\\' * kEveryByte);
  const std::uint64_t is_quote = (quotes - kEveryByte) & ~quotes;
  const std::uint64_t is_backslash = (backslashes - kEveryByte) & ~backslashes;
  return (below_space | is_quote | is_backslash) & kHighBits;
}

char* write_escaped_byte(char* out, unsigned char byte, char letter) {
  static constexpr std::string_view kHexDigits = "0123456789abcdef";
  *out++ = '\\';
  *out++ = letter;
  if (letter == 'u') {
    *out++ = '0';
    *out++ = '0';
    *out++ = kHexDigits[byte >> 4];
    *out++ = kHexDigits[byte & 0x0f];
  }
  return out;
}

// Pairs of decimal digits, "00" to "99".
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int n = 0; n < 100; ++n) {
    pairs[2 * n] = static_cast<char>('0' + n / 10);
    pairs[2 * n + 1] = static_cast<char>('0' + n % 10);
  }
  return pairs;
}();

char* write_pair(char* out, unsigned pair) {
  std::memcpy(out, &kDigitPairs[2 * pair], 2);
  return out + 2;
}

}  // namespace

char* write_json_string(char* out, std::string_view text) {
  const char* next = text.data();
  const char* const end = next + text.size();
  *out++ = '"';
  while (next != end) {
    if (end - next >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, next, sizeof word);
      if (escape_flags(word) == 0) {
        std::memcpy(out, next, sizeof word);
        out += sizeof word;
        next += sizeof word;
        continue;
      }
    }
    const auto byte = static_cast<unsigned char>(*next++);
    if (const char letter = kEscapeLetters[byte]; letter != 0) {
      out = write_escaped_byte(out, byte, letter);
    } else {
      *out++ = static_cast<char>(byte);
    }
  }
  *out++ = '"';
  return out;
}

char* write_json_code(char* out, const char* bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    // A zero byte is flagged too, so the lowest flag ends the code when no
    // byte before it needs an escape.
    const std::uint64_t flags = escape_flags(word | 0xFFFFFFFF00000000ULL) | (1ULL << 39);
    const auto length = static_cast<std::size_t>(std::countr_zero(flags) / 8);
    if (length == 4 || bytes[length] == '\0') {
      out[0] = '"';
      std::memcpy(out + 1, bytes, sizeof word);
      out[length + 1] = '"';
      return out + length + 2;
    }
  }
  std::size_t length = 0;
  while (length < 4 && bytes[length] != '\0') {
    ++length;
  }
  return write_json_string(out, std::string_view(bytes, length));
}

char* write_json_number(char* out, std::uint16_t number) {
  unsigned n = number;
  if (n < 10) {
    *out++ = static_cast<char>('0' + n);
    return out;
  }
  if (n < 100) {
    return write_pair(out, n);
  }
  if (n < 1000) {
    *out++ = static_cast<char>('0' + n / 100);
    return write_pair(out, n % 100);
  }
  if (n < 10000) {
    out = write_pair(out, n / 100);
    return write_pair(out, n % 100);
  }
  *out++ = static_cast<char>('0' + n / 10000);
  out = write_pair(out, n / 100 % 100);
  return write_pair(out, n % 100);
}

}  // namespace zavuro
