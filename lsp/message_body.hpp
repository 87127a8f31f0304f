#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qor_lsp {

// How much a message body may ask of the reader: arrays and objects nested
// deeper than `depth` are refused as unreadable, and the values the server
// keeps of a body (see read_message_body) may take about
// `value_bytes_per_body_byte` times its size plus `value_bytes_constant`
// before the message is answered as out of memory.
struct MessageLimits {
  std::size_t depth = 128;
  std::size_t value_bytes_per_body_byte = 16;
  std::size_t value_bytes_constant = 16 * 1024 * 1024;
};

// A message that could not be taken in: the error code and text to answer
// with, to `id` (null when it has none usable); no `id`: a notification,
// whose problem is only noted.
struct UnreadableMessage {
  int code = 0;
  std::string reason;
  std::optional<nlohmann::json> id = nlohmann::json();
};

// A message as read off the stream: its JSON, or why it could not be read.
using IncomingMessage = std::expected<nlohmann::json, UnreadableMessage>;

// The JSON of a message body, holding only what the server reads of it: the
// members "jsonrpc", "method" and a string or integer "id" as they came;
// "result" and "error" as null; of an object "params", the members its
// method's handler reads (params_members.hpp); other params, and an "id"
// that is an array or object, as an empty value of the same kind; nothing
// else. A body that is not JSON (a NUL byte anywhere included) or nests too
// deep is a ParseError; one whose kept values would pass the bound, or that
// memory runs out for, is answered as out of memory.
IncomingMessage read_message_body(std::string_view body, const MessageLimits& limits = {});

}  // namespace qor_lsp
