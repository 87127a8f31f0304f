/*
 * Appends JSON pieces to one growing string. Numbers and punctuation go in directly, while strings
 * pass through nlohmann's serializer for escaping.
 */
#include "features/json_text.hpp"

#include <charconv>

namespace qor_lsp {

// The serializer writes into text_ itself, so escaped strings land in order between the raw
// pieces.
JsonText::JsonText()
    : strings_(nlohmann::detail::output_adapter<char, std::string>(text_), ' ',
               nlohmann::json::error_handler_t::replace) {}

void JsonText::number(std::uint64_t value) {
  // The largest 64-bit value, 18446744073709551615, has 20 digits, so the conversion cannot run
  // out of room.
  char digits[20];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  text_.append(digits, written.ptr);
}

void JsonText::string(std::string_view value) {
  strings_.dump(nlohmann::json(value), false, false, 0);
}

void JsonText::position(std::uint64_t line, std::uint64_t character) {
  text_ += "{\"character\":";
  number(character);
  text_ += ",\"line\":";
  number(line);
  text_ += '}';
}

void JsonText::range(std::uint64_t start_line, std::uint64_t start_character,
                     std::uint64_t end_line, std::uint64_t end_character) {
  text_ += "{\"end\":";
  position(end_line, end_character);
  text_ += ",\"start\":";
  position(start_line, start_character);
  text_ += '}';
}

}  // namespace qor_lsp
