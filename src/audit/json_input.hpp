#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// Reading the audit's JSON inputs: parse errors and type errors as one-line
// messages. nlohmann's parser and its destructor keep their own stacks, so
// nesting depth costs heap, never call stack; nothing here copies, compares
// or prints a value read, which would recurse.
namespace zavuro::audit::json_input {

// The parsed value, or why the text is not JSON. Every byte after the value
// but whitespace is refused, NUL included. A number too large for a double
// is read as a number all the same (its value is never used).
std::expected<nlohmann::json, std::string> parse(std::string_view text);

// `text` as a JSON string literal, for naming it in a message: cut and
// escaped as echoed_json_string does.
std::string json_quoted(std::string_view text);

// "expected an array, got a number".
std::string expected_type(std::string_view wanted, const nlohmann::json& got);

}  // namespace zavuro::audit::json_input
