/*
 * Finds where a too large number stands by scanning the text's tokens again, for errors that carry
 * no location, and turns byte offsets into places with line and column.
 */
#include <variant>

#include "hints/hint.hpp"
#include "hints/text_scan.hpp"

namespace zavuro {

TextPlace place_at(std::string_view text, std::size_t offset) {
  return TextPlace{offset, line_and_column(text, offset)};
}

std::optional<TextPlace> too_large_number_place(std::string_view text, const QORError& error) {
  const auto& links = error.links();
  for (const ErrorLink& link : links) {
    if (std::holds_alternative<LocatedLink>(link)) {
      return std::nullopt;
    }
  }
  // Only the last link is asked for the reason, and `back()` needs the list to hold at least one.
  const auto* number = std::get_if<NumberFormatLink>(&links.back());
  if (number == nullptr || number->reason != NumberFormatFailure::TooLarge) {
    return std::nullopt;
  }
  constexpr unsigned kLargest = 65535;
  std::size_t cursor = 0;
  while (std::optional<text_scan::Token> token = text_scan::next_token(text, cursor)) {
    if (token->kind != text_scan::Token::Kind::Number) {
      continue;
    }
    unsigned value = 0;
    for (char digit : token->text(text)) {
      // Digits stop being added once the value passes the limit, so a long number cannot wrap
      // round: the value never exceeds 655359.
      value = value > kLargest ? value : value * 10 + static_cast<unsigned>(digit - '0');
    }
    if (value > kLargest) {
      return place_at(text, token->start);
    }
  }
  return std::nullopt;
}

}  // namespace zavuro
