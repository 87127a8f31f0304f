#include "audit/terminal_safe_text.hpp"

#include <cstddef>

namespace zavuro::audit {
namespace {

void append_escape(std::string& out, unsigned code_point) {
  constexpr char kHexDigits[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) {
    out += kHexDigits[(code_point >> shift) & 0xF];
  }
}

// The code point of the control starting at `at`, and its length in bytes;
// length 0 when no control starts there.
struct Control {
  unsigned code_point = 0;
  std::size_t length = 0;
};

Control control_at(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const std::size_t left = text.size() - at;
  if (byte(0) < 0x20 || byte(0) == 0x7F) {
    return {byte(0), 1};
  }
  if (left >= 2 && byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) {
    return {byte(1), 2};
  }
  if (left >= 3 && byte(0) == 0xE2 &&
      ((byte(1) == 0x80 && byte(2) >= 0xAA && byte(2) <= 0xAE) ||
       (byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9))) {
    return {0x2000u + ((byte(1) & 0x3Fu) << 6) + (byte(2) & 0x3Fu), 3};
  }
  return {};
}

}  // namespace

std::string terminal_safe_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (const Control control = control_at(text, at); control.length != 0) {
      append_escape(out, control.code_point);
      at += control.length;
    } else {
      out += text[at];
      ++at;
    }
  }
  return out;
}

}  // namespace zavuro::audit
