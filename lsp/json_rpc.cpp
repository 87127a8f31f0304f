/*
 * Sorts incoming JSON into the kinds of JSON-RPC message and builds the outgoing ones. The checks
 * run from the outside in, and the id is looked at early, so that a message refused later can
 * still be answered to its sender's id.
 */
#include "json_rpc.hpp"

namespace qor_lsp {
namespace {

bool is_usable_id(const nlohmann::json& id) {
  return id.is_string() || id.is_number_integer();
}

// The methods that take no params, for which clients send null as well.
bool has_void_params(const nlohmann::json& method) {
  return method == "shutdown" || method == "exit";
}

}  // namespace

Message classify_message(nlohmann::json& message) {
  if (!message.is_object()) {
    return InvalidMessage{nullptr, "a message is a JSON object"};
  }
  const auto id = message.find("id");
  // Copied before the later checks, because their refusals answer to it; an unusable id becomes
  // null.
  const nlohmann::json answer_to = id != message.end() && is_usable_id(*id) ? *id : nullptr;
  const auto version = message.find("jsonrpc");
  if (version == message.end() || *version != "2.0") {
    return InvalidMessage{answer_to, "a message has \"jsonrpc\": \"2.0\""};
  }
  const auto method = message.find("method");
  if (method == message.end()) {
    // Without a method, an id together with a result or error marks a response, which needs no
    // answer.
    if (id != message.end() && (message.contains("result") || message.contains("error"))) {
      return ClientResponse{};
    }
    return InvalidMessage{answer_to, "a request or notification has a method"};
  }
  if (!method->is_string()) {
    return InvalidMessage{answer_to, "the method is a string"};
  }
  nlohmann::json params;
  if (const auto given = message.find("params");
      given != message.end() && !(given->is_null() && has_void_params(*method))) {
    if (!given->is_object() && !given->is_array()) {
      return InvalidMessage{answer_to, "the params are an object or an array"};
    }
    // Only the params value is moved out, so the iterators to id and method stay valid for the
    // lines below.
    params = std::move(*given);
  }
  // A missing id makes a notification, while an id that is present but null is refused just below.
  if (id == message.end()) {
    return Notification{method->get<std::string>(), std::move(params)};
  }
  if (!is_usable_id(*id)) {
    return InvalidMessage{nullptr, "a request id is a number or a string"};
  }
  return Request{*id, method->get<std::string>(), std::move(params)};
}

nlohmann::json result_response(const nlohmann::json& id, nlohmann::json result) {
  return nlohmann::json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

nlohmann::json error_response(const nlohmann::json& id, int code, std::string_view message) {
  return nlohmann::json{
      {"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

nlohmann::json notification(std::string_view method, nlohmann::json params) {
  return nlohmann::json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

}  // namespace qor_lsp
