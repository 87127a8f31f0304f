#pragma once

#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace qor_lsp {

// A message that asks for an answer: its id (a number or a string), method
// and params (null when absent).
struct Request {
  nlohmann::json id;
  std::string method;
  nlohmann::json params;
};

struct Notification {
  std::string method;
  nlohmann::json params;
};

// An answer from the client to a request of the server's; the server sends
// none, so these are let pass.
struct ClientResponse {};

// Not a JSON-RPC 2.0 message: answered with InvalidRequest, to `id` when the
// message had a usable one, else to null.
struct InvalidMessage {
  nlohmann::json id;
  std::string reason;
};

using Message = std::variant<Request, Notification, ClientResponse, InvalidMessage>;

// What kind of message `message` is; its params are moved into the result.
Message classify_message(nlohmann::json& message);

nlohmann::json result_response(const nlohmann::json& id, nlohmann::json result);
nlohmann::json error_response(const nlohmann::json& id, int code, std::string_view message);
nlohmann::json notification(std::string_view method, nlohmann::json params);

}  // namespace qor_lsp
