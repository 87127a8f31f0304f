#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "text_positions.hpp"

// The protocol's positions counted the plain way, as a reference for the
// language server's document store: shared by its tests and its fuzz target.
namespace plain_positions {

// The byte offset of (line, character) the plain way: lines end at "\r\n",
// "\r" or "\n"; a character stops short of the one it would split, and of the
// line's end.
inline std::size_t plain_offset(const std::string& text, std::size_t line, std::size_t character,
                         qor_lsp::PositionEncoding encoding) {
  std::size_t at = 0;
  for (std::size_t seen = 0; seen < line; ++seen) {
    while (at < text.size() && text[at] != '\n' && text[at] != '\r') {
      ++at;
    }
    if (at == text.size()) {
      return at;
    }
    at += text.compare(at, 2, "\r\n") == 0 ? 2 : 1;
  }
  std::size_t units = 0;
  while (at < text.size() && text[at] != '\n' && text[at] != '\r') {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    length = std::min(length, text.size() - at);
    // A sequence cut short by a line break ends there.
    for (std::size_t i = 1; i < length; ++i) {
      if (text[at + i] == '\n' || text[at + i] == '\r') {
        length = i;
        break;
      }
    }
    const std::size_t counts = encoding == qor_lsp::PositionEncoding::Utf8 ? length : length == 4 ? 2 : 1;
    if (units + counts > character) {
      break;
    }
    units += counts;
    at += length;
  }
  return at;
}

}  // namespace plain_positions
