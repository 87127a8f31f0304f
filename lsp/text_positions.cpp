/*
 * Maps between byte offsets and line/character pairs through a table of line starts built in the
 * constructor. To give a position, line_of searches the table and the bytes from the line's start
 * are counted in the client's units; to read one, the table gives the line's start and counting
 * runs forward to the wanted character. Both directions stop at line_content_end, so a line break
 * never counts as characters. The text is held as a view: its bytes must outlive the object and
 * stay unchanged.
 */
#include "text_positions.hpp"

#include <algorithm>

namespace qor_lsp {
namespace {

// The length of the UTF-8 sequence that starts with `lead`; 1 for a byte that
// cannot start one, so that any bytes advance.
std::size_t sequence_length(unsigned char lead) {
  // Below 0xC0 lie ASCII and the continuation bytes; a stray continuation byte thus counts as a
  // character of its own.
  if (lead < 0xC0) {
    return 1;
  }
  if (lead < 0xE0) {
    return 2;
  }
  if (lead < 0xF0) {
    return 3;
  }
  return 4;
}

// What one character of `length` UTF-8 bytes counts in `encoding`.
std::size_t units_of(std::size_t length, PositionEncoding encoding) {
  if (encoding == PositionEncoding::Utf8) {
    return length;
  }
  // Only four-byte sequences encode code points above U+FFFF, which UTF-16 writes as a surrogate
  // pair.
  return length == 4 ? 2 : 1;
}

}  // namespace

TextPositions::TextPositions(std::string_view text, PositionEncoding encoding)
    : text_(text), encoding_(encoding) {
  line_starts_.push_back(0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      line_starts_.push_back(i + 1);
    } else if (text[i] == '\r') {
      // Steps over the "\n" of a "\r\n" so that the pair makes one entry: "a\r\nb" has the starts
      // 0 and 3.
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
      }
      line_starts_.push_back(i + 1);
    }
  }
}

std::size_t TextPositions::line_of(std::size_t offset) const {
  auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
  return static_cast<std::size_t>(after - line_starts_.begin()) - 1;
}

std::size_t TextPositions::line_content_end(std::size_t line) const {
  std::size_t end = line + 1 < line_starts_.size() ? line_starts_[line + 1] : text_.size();
  // The bound at the line's own start keeps an empty line from stripping the break of the line
  // before it.
  while (end > line_starts_[line] && (text_[end - 1] == '\n' || text_[end - 1] == '\r')) {
    --end;
  }
  return end;
}

std::size_t TextPositions::units_between(std::size_t from, std::size_t offset,
                                         std::size_t line) const {
  offset = std::min(offset, line_content_end(line));
  std::size_t units = 0;
  std::size_t cursor = from;
  while (cursor < offset) {
    std::size_t length = sequence_length(static_cast<unsigned char>(text_[cursor]));
    // A character that is not whole before the offset is left out, which places the offset at that
    // character's start.
    if (cursor + length > offset) {
      break;
    }
    units += units_of(length, encoding_);
    cursor += length;
  }
  return units;
}

nlohmann::json TextPositions::position(std::size_t offset) const {
  offset = std::min(offset, text_.size());
  std::size_t line = line_of(offset);
  return nlohmann::json{{"line", line},
                        {"character", units_between(line_starts_[line], offset, line)}};
}

std::vector<nlohmann::json> TextPositions::positions(
    const std::vector<std::size_t>& offsets) const {
  std::vector<std::size_t> order(offsets.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i] = i;
  }
  // Sorts indices, not the offsets themselves, so that each result can be put back in its caller's
  // slot: offsets 9, 4 give the order 1, 0.
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return offsets[a] < offsets[b]; });
  std::vector<std::size_t> ascending(offsets.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    ascending[i] = offsets[order[i]];
  }
  const std::vector<LineCharacter> counted = line_characters(ascending);
  std::vector<nlohmann::json> found(offsets.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    found[order[i]] =
        nlohmann::json{{"line", counted[i].line}, {"character", counted[i].character}};
  }
  return found;
}

std::vector<TextPositions::LineCharacter> TextPositions::line_characters(
    std::span<const std::size_t> ascending_offsets) const {
  std::vector<LineCharacter> found;
  found.reserve(ascending_offsets.size());
  AscendingCursor cursor(*this);
  for (std::size_t wanted : ascending_offsets) {
    found.push_back(cursor.at(wanted));
  }
  return found;
}

TextPositions::LineCharacter TextPositions::AscendingCursor::at(std::size_t wanted) {
  const std::string_view text = positions_.text_;
  const std::size_t offset = std::min(wanted, text.size());
  const std::size_t offset_line = positions_.line_of(offset);
  const std::size_t stop = std::min(offset, positions_.line_content_end(offset_line));
  // The running count holds only for going forward on one line; a new line, or an offset before
  // the last counted byte, starts again at the line's start.
  if (offset_line != line_ || counted_to_ > stop) {
    line_ = offset_line;
    counted_to_ = positions_.line_starts_[line_];
    units_ = 0;
  }
  // Counting stops at a character's start, so the next count resumes there.
  std::size_t cursor = counted_to_;
  while (cursor < stop) {
    std::size_t length = sequence_length(static_cast<unsigned char>(text[cursor]));
    if (cursor + length > stop) {
      break;
    }
    units_ += units_of(length, positions_.encoding_);
    cursor += length;
  }
  counted_to_ = cursor;
  return LineCharacter{line_, units_};
}

nlohmann::json TextPositions::range(std::size_t start, std::size_t end) const {
  return nlohmann::json{{"start", position(start)}, {"end", position(end)}};
}

std::optional<ProtocolPosition> read_position(const nlohmann::json& position) {
  if (!position.is_object()) {
    return std::nullopt;
  }
  auto line_member = position.find("line");
  auto character_member = position.find("character");
  // Parsed JSON holds a number without sign as unsigned; JSON built in the
  // program may hold it as a signed one.
  auto natural = [&](nlohmann::json::const_iterator member) -> std::optional<std::uint64_t> {
    // is_number_integer also holds for unsigned values, so the sign is looked at only when the
    // value is stored as signed.
    if (member == position.end() || !member->is_number_integer() ||
        (!member->is_number_unsigned() && member->get<std::int64_t>() < 0)) {
      return std::nullopt;
    }
    return member->get<std::uint64_t>();
  };
  const std::optional<std::uint64_t> line = natural(line_member);
  const std::optional<std::uint64_t> character = natural(character_member);
  if (!line || !character) {
    return std::nullopt;
  }
  return ProtocolPosition{*line, *character};
}

std::optional<std::size_t> TextPositions::offset(const nlohmann::json& position) const {
  const std::optional<ProtocolPosition> read = read_position(position);
  if (!read) {
    return std::nullopt;
  }
  return offset(*read);
}

std::size_t TextPositions::offset(ProtocolPosition position) const {
  const std::uint64_t line = position.line;
  const std::uint64_t character = position.character;
  if (line >= line_starts_.size()) {
    return text_.size();
  }
  std::size_t cursor = line_starts_[line];
  std::size_t end = line_content_end(line);
  std::uint64_t counted = 0;
  while (cursor < end) {
    std::size_t length =
        std::min(sequence_length(static_cast<unsigned char>(text_[cursor])), end - cursor);
    std::size_t units = units_of(length, encoding_);
    // Stops before a character that would overshoot: in UTF-16, character 1 within a surrogate
    // pair finds 0 + 2 > 1 and stays at its start.
    if (counted + units > character) {
      break;
    }
    counted += units;
    cursor += length;
  }
  return cursor;
}

}  // namespace qor_lsp
