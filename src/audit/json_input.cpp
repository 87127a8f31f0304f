#include "audit/json_input.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "audit/json_number_overflow.hpp"
#include "base/echoed_text.hpp"
#include "base/json_nul_byte.hpp"
#include "base/unicode_tables.hpp"
#include "base/utf8_decoding.hpp"

namespace zavuro::audit::json_input {

namespace {

using nlohmann::json;

struct ParseFailure {
  std::size_t bytes_read = 0;  // up to and including the byte of the error
  std::string token;           // what the lexer last read, as nlohmann shows it
  std::string message;         // nlohmann's, with its "[json.exception...] " tag
};

// Reads a text for nothing but its first error, which nlohmann gives with
// what it last read.
class ErrorReader : public nlohmann::json_sax<json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t bytes_read, const std::string& token,
                   const nlohmann::detail::exception& error) override {
    failure_ = ParseFailure{bytes_read, token, error.what()};
    return false;
  }

  std::optional<ParseFailure>& failure() { return failure_; }

 private:
  std::optional<ParseFailure> failure_;
};

std::optional<ParseFailure> first_error(std::string_view text) {
  ErrorReader reader;
  json::sax_parse(text, &reader);
  return std::move(reader.failure());
}

// Whether the parser, not the lexer, failed for the end of the input: "...
// syntax error while parsing value - unexpected end of input; expected ...".
// (The lexer's errors end with what it last read, which may hold any words.)
bool is_unexpected_end(const ParseFailure& failure) {
  const std::size_t dash = failure.message.find(" - ");
  return dash != std::string::npos &&
         std::string_view(failure.message).substr(dash + 3).starts_with("unexpected end of input");
}

// A NUL the parse took for the end of the input fails as a stray byte there.
std::optional<ParseFailure> refuse_nul_as_end(std::string_view text,
                                              std::optional<ParseFailure> failure) {
  const std::optional<std::size_t> nul = nul_taken_for_end(
      text, failure ? std::optional<std::size_t>(failure->bytes_read - 1) : std::nullopt,
      failure && is_unexpected_end(*failure));
  if (!nul) {
    return failure;
  }
  std::optional<ParseFailure> stray = first_error(stray_byte_for_nul(text, *nul));
  if (!stray || !stray->token.ends_with(kShownStandIn)) {
    return failure;
  }
  const std::string shown = "last read: '" + stray->token + "'";
  stray->token.replace(stray->token.size() - kShownStandIn.size(), kShownStandIn.size(), kShownNul);
  if (const std::size_t at = stray->message.rfind(shown); at != std::string::npos) {
    stray->message.replace(at, shown.size(), "last read: '" + stray->token + "'");
  }
  return stray;
}

// What the lexer last read, as nlohmann shows it (control characters as
// <U+XXXX>), with every other character that is not printable shown so too,
// a byte that is not UTF-8 as <0xXX>, and only its last kEchoedCharacters
// characters after "…" when it is longer: the error is at its end.
std::string shown_token(std::string_view whole) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  // Past the at most 3 bytes of a character cut at its start, these bytes
  // hold the last kEchoedCharacters characters whole.
  constexpr std::size_t kWindow = (kEchoedCharacters + 1) * 4;
  const std::string_view token =
      whole.size() > kWindow ? whole.substr(whole.size() - kWindow) : whole;
  std::vector<std::string> characters;
  for (std::size_t at = 0; at < token.size();) {
    const DecodedCharacter character = decode_utf8(token.substr(at));
    std::string shown;
    if (character.code_point == kReplacementCharacter && character.length == 1) {
      const auto byte = static_cast<unsigned char>(token[at]);
      shown = std::string("<0x") + kHexDigits[byte >> 4] + kHexDigits[byte & 0xF] + ">";
    } else if (!is_printable(character.code_point) || is_grapheme_extend(character.code_point)) {
      shown = "<U+";
      const int digits = character.code_point > 0xFFFF ? 6 : 4;
      for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        shown.push_back(kHexDigits[(character.code_point >> shift) & 0xF]);
      }
      shown.push_back('>');
    } else {
      shown = std::string(token.substr(at, character.length));
    }
    characters.push_back(std::move(shown));
    at += character.length;
  }
  std::string out;
  std::size_t first = 0;
  if (characters.size() > kEchoedCharacters) {
    first = characters.size() - kEchoedCharacters;
    out = "\u2026";
  }
  for (std::size_t index = first; index < characters.size(); ++index) {
    out += characters[index];
  }
  return out;
}

// How many characters of what the lexer last read a byte takes: nlohmann
// shows a control character as <U+XXXX>.
std::size_t shown_width(char byte) {
  return static_cast<unsigned char>(byte) < 0x20 ? kShownNul.size() : 1;
}

// The number of bytes before `end` in `read` that `token` (what the lexer last
// read) stands for, or nullopt when it does not end there.
std::optional<std::size_t> token_length(std::string_view read, std::size_t end,
                                        std::string_view token) {
  std::size_t length = 0;
  while (!token.empty()) {
    if (length == end) {
      return std::nullopt;
    }
    const char byte = read[end - length - 1];
    const std::size_t shown = shown_width(byte);
    if (token.size() < shown) {
      return std::nullopt;
    }
    const std::string_view last = token.substr(token.size() - shown);
    if (shown == 1 ? last[0] != byte : !last.starts_with("<U+")) {
      return std::nullopt;
    }
    token.remove_suffix(shown);
    ++length;
  }
  return length;
}

// A parse of the text with its overflowing numbers replaced fails where the
// text does, but what it last read may hold a stand-in for such a number: it
// is shown as the text holds it.
void show_numbers_as_written(std::string_view text, std::string_view read, ParseFailure& failure) {
  const std::size_t end = std::min(failure.bytes_read, read.size());
  const std::optional<std::size_t> length = token_length(read, end, failure.token);
  if (!length || text.substr(end - *length, *length) == read.substr(end - *length, *length)) {
    return;
  }
  std::string token = failure.token;
  // Stand-ins only replace digits, signs, points and exponents: the bytes
  // shown as <U+XXXX> are the same in both, and the others are one byte each.
  std::size_t at = token.size();
  for (std::size_t offset = end; offset > end - *length; --offset) {
    at -= shown_width(read[offset - 1]);
    if (shown_width(read[offset - 1]) == 1) {
      token[at] = text[offset - 1];
    }
  }
  const std::string shown = "last read: '" + failure.token + "'";
  if (const std::size_t place = failure.message.rfind(shown); place != std::string::npos) {
    failure.message.replace(place, shown.size(), "last read: '" + token + "'");
    failure.token = std::move(token);
  }
}

std::string failure_message(const ParseFailure& failure) {
  std::string message = failure.message;
  // "[json.exception.parse_error.101] parse error at line 1, ..." without the tag.
  if (const auto end = message.find("] "); message.starts_with('[') && end != std::string::npos) {
    message.erase(0, end + 2);
  }
  const std::string read = "last read: '" + failure.token + "'";
  if (const std::size_t at = message.rfind(read); at != std::string::npos) {
    message.replace(at, read.size(), "last read: '" + shown_token(failure.token) + "'");
  }
  return "not JSON: " + message;
}

}  // namespace

std::expected<json, std::string> parse(std::string_view text) {
  const std::optional<std::string> finite = with_overflowing_numbers_replaced(text);
  const std::string_view read = finite ? std::string_view(*finite) : text;
  json value = json::parse(read, nullptr, false);
  std::optional<ParseFailure> failure;
  if (value.is_discarded()) {
    failure = first_error(read);
  }
  if (failure = refuse_nul_as_end(read, std::move(failure)); failure) {
    if (finite) {
      show_numbers_as_written(text, read, *failure);
    }
    return std::unexpected(failure_message(*failure));
  }
  return value;
}

std::string json_quoted(std::string_view text) {
  return echoed_json_string(text);
}

std::string expected_type(std::string_view wanted, const json& got) {
  std::string message = "expected ";
  message += wanted;
  message += ", got ";
  message += got.type_name();
  return message;
}

}  // namespace zavuro::audit::json_input
