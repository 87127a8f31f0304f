#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "message_body.hpp"

namespace qor_lsp {

// The messages read but not yet served, between the thread that reads them
// and the one that serves them. Cancellations take effect on arrival (they
// are not queued), and the queue counts the changes waiting for each
// document, so that its diagnostics wait for the last of them.
class MessageQueue {
 public:
  void push(IncomingMessage message);
  // No more messages will come; pop drains what is queued, then gives none.
  void close();
  // The next message, waiting for one; none once closed and empty.
  std::optional<IncomingMessage> pop();

  // Whether the client cancelled the request `message` before it was served
  // (the cancellation is then used up).
  bool take_cancellation(const nlohmann::json& message);
  std::size_t queued_changes(std::string_view uri) const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<IncomingMessage> messages_;
  bool closed_ = false;
  std::unordered_set<std::string> cancelled_;
  std::unordered_map<std::string, std::size_t> queued_requests_;
  std::unordered_map<std::string, std::size_t> changes_;
};

}  // namespace qor_lsp
