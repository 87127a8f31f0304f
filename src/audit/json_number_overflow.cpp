#include "audit/json_number_overflow.hpp"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace zavuro::audit {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_whitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t digits_from(std::string_view text, std::size_t at) {
  while (at < text.size() && is_digit(text[at])) {
    ++at;
  }
  return at;
}

// The end of the longest JSON number at `at`, or `at` when none starts there.
std::size_t number_end(std::string_view text, std::size_t at) {
  const std::size_t start = at;
  if (at < text.size() && text[at] == '-') {
    ++at;
  }
  if (at == text.size() || !is_digit(text[at])) {
    return start;
  }
  at = text[at] == '0' ? at + 1 : digits_from(text, at);
  if (at + 1 < text.size() && text[at] == '.' && is_digit(text[at + 1])) {
    at = digits_from(text, at + 1);
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
      ++exponent;
    }
    if (exponent < text.size() && is_digit(text[exponent])) {
      at = digits_from(text, exponent);
    }
  }
  return at;
}

// As the JSON library reads it: an infinite double.
bool overflows(std::string_view number) {
  const std::string copy(number);
  return std::isinf(std::strtod(copy.c_str(), nullptr));
}

struct Span {
  std::size_t start;
  std::size_t end;
};

}  // namespace

std::optional<std::string> with_overflowing_numbers_replaced(std::string_view text) {
  std::vector<Span> overflowing;
  std::size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  // Whether the last byte that is not whitespace leaves a value to follow:
  // the start of the text, '[', ',' or ':' (outside of strings).
  bool value_may_follow = true;
  while (at < text.size()) {
    const char c = text[at];
    if (is_whitespace(c)) {
      ++at;
    } else if (c == '"') {
      for (++at; at < text.size() && text[at] != '"'; ++at) {
        at += text[at] == '\\' ? 1 : 0;
      }
      ++at;
      value_may_follow = false;
    } else if (value_may_follow && (c == '-' || is_digit(c))) {
      const std::size_t end = number_end(text, at);
      // Only a number of 309 digits or more, or with an exponent, can overflow.
      if (end - at >= 5 && overflows(text.substr(at, end - at))) {
        overflowing.push_back(Span{at, end});
      }
      at = end == at ? at + 1 : end;
      value_may_follow = false;
    } else {
      value_may_follow = c == '[' || c == ',' || c == ':';
      ++at;
    }
  }
  if (overflowing.empty()) {
    return std::nullopt;
  }
  std::string finite(text);
  for (const Span& span : overflowing) {
    finite.replace(span.start, span.end - span.start, span.end - span.start, ' ');
    finite.replace(span.start, 3, "0e0");
  }
  return finite;
}

}  // namespace zavuro::audit
