#include "message_queue.hpp"

#include <optional>

namespace qor_lsp {
namespace {

const nlohmann::json* member(const nlohmann::json& object, std::string_view name) {
  if (!object.is_object()) {
    return nullptr;
  }
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

bool has_method(const nlohmann::json& message, std::string_view method) {
  const nlohmann::json* given = member(message, "method");
  return given != nullptr && given->is_string() && *given == method;
}

// A request id as the key it is counted by; none for a value that is no id
// (those requests are refused, not served).
std::optional<std::string> id_key(const nlohmann::json* id) {
  if (id == nullptr || !(id->is_string() || id->is_number_integer())) {
    return std::nullopt;
  }
  return id->dump();
}

// The id of a request, as the key it is counted by; none for other messages.
std::optional<std::string> request_key(const IncomingMessage& message) {
  if (!message || member(*message, "method") == nullptr) {
    return std::nullopt;
  }
  return id_key(member(*message, "id"));
}

// The URI a didChange is about, if it names one.
const std::string* changed_uri(const IncomingMessage& message) {
  if (!message || !has_method(*message, "textDocument/didChange")) {
    return nullptr;
  }
  const nlohmann::json* params = member(*message, "params");
  const nlohmann::json* document = params ? member(*params, "textDocument") : nullptr;
  const nlohmann::json* uri = document ? member(*document, "uri") : nullptr;
  return uri != nullptr && uri->is_string() ? &uri->get_ref<const std::string&>() : nullptr;
}

}  // namespace

void MessageQueue::push(IncomingMessage message) {
  std::lock_guard lock(mutex_);
  if (message && has_method(*message, "$/cancelRequest") && !message->contains("id")) {
    const nlohmann::json* params = member(*message, "params");
    // Only a request still queued can be cancelled: one served already is
    // answered already.
    if (std::optional<std::string> key = id_key(params ? member(*params, "id") : nullptr)) {
      if (queued_requests_.contains(*key)) {
        cancelled_.insert(std::move(*key));
      }
    }
    return;
  }
  if (std::optional<std::string> key = request_key(message)) {
    ++queued_requests_[*key];
  }
  if (const std::string* uri = changed_uri(message)) {
    ++changes_[*uri];
  }
  messages_.push_back(std::move(message));
  arrived_.notify_one();
}

void MessageQueue::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  arrived_.notify_all();
}

std::optional<IncomingMessage> MessageQueue::pop() {
  std::unique_lock lock(mutex_);
  arrived_.wait(lock, [&] { return closed_ || !messages_.empty(); });
  if (messages_.empty()) {
    return std::nullopt;
  }
  IncomingMessage message = std::move(messages_.front());
  messages_.pop_front();
  if (std::optional<std::string> key = request_key(message)) {
    if (auto count = queued_requests_.find(*key);
        count != queued_requests_.end() && --count->second == 0) {
      queued_requests_.erase(count);
    }
  }
  if (const std::string* uri = changed_uri(message)) {
    if (auto count = changes_.find(*uri); count != changes_.end() && --count->second == 0) {
      changes_.erase(count);
    }
  }
  return message;
}

bool MessageQueue::take_cancellation(const nlohmann::json& message) {
  std::optional<std::string> key = id_key(member(message, "id"));
  if (!key || member(message, "method") == nullptr) {
    return false;
  }
  std::lock_guard lock(mutex_);
  return cancelled_.erase(*key) > 0;
}

std::size_t MessageQueue::queued_changes(std::string_view uri) const {
  std::lock_guard lock(mutex_);
  const auto count = changes_.find(std::string(uri));
  return count == changes_.end() ? 0 : count->second;
}

}  // namespace qor_lsp
