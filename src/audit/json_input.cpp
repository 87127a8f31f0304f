#include "audit/json_input.hpp"

namespace zavuro::audit::json_input {

std::expected<nlohmann::json, std::string> parse(std::string_view text) {
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (!value.is_discarded()) {
    return value;
  }
  // Parse again for the message: the first pass does not throw. A number
  // too large for a double is an out_of_range error, not a parse_error.
  try {
    value = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& error) {
    std::string message = error.what();
    // "[json.exception.parse_error.101] parse error at line 1, ..." without the tag.
    if (const auto end = message.find("] "); message.starts_with('[') && end != std::string::npos) {
      message.erase(0, end + 2);
    }
    return std::unexpected("not JSON: " + message);
  }
  return std::unexpected(std::string("not JSON"));
}

std::string json_quoted(std::string_view text) {
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string expected_type(std::string_view wanted, const nlohmann::json& got) {
  std::string message = "expected ";
  message += wanted;
  message += ", got ";
  message += got.type_name();
  return message;
}

}  // namespace zavuro::audit::json_input
