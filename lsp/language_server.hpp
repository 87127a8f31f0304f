#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "document_store.hpp"
#include "extern_configuration.hpp"
#include "feature_request.hpp"
#include "json_rpc.hpp"
#include "message_body.hpp"
#include "text_positions.hpp"

namespace qor_lsp {

// The server's answer to each message, apart from how messages travel: what
// it sends goes to `send`, one JSON message at a time. Single-threaded; the
// message loop feeds it.
class LanguageServer {
 public:
  using Sender = std::function<void(const nlohmann::json&)>;
  // Where the server notes what the user need not see (faults in a
  // notification, a malformed change); stderr when run by the program.
  using Logger = std::function<void(std::string_view)>;

  // Where a message already encoded goes (the bytes of its compact dump):
  // an answer that grows with the document skips the JSON tree. Without one,
  // such a message is parsed and given to `send`.
  using EncodedSender = std::function<void(std::string_view body)>;

  LanguageServer(Sender send, Logger log, EncodedSender send_encoded = nullptr);

  // Serves one message; `cancelled`: the client cancelled this request before
  // it was served. Never throws: a fault becomes an InternalError answer.
  void handle(nlohmann::json message, bool cancelled = false);
  // A message that could not be read (bad framing or JSON): ParseError.
  void handle_unreadable(std::string_view reason);
  // A body that could not be taken in: answered as `message` says, or noted
  // when it was a notification.
  void handle_unreadable(const UnreadableMessage& message);

  // Publishes the diagnostics of every document changed since they were last
  // published, except those for which `more_changes_coming` says a further
  // change is already on its way: they are checked once, after the last one.
  void publish_due(const std::function<bool(std::string_view uri)>& more_changes_coming);

  // Notes `line` where the server's notes go.
  void note(std::string_view line) const { log_(line); }

  bool exited() const { return exited_; }
  // The program's exit status: 0 after shutdown, else 1.
  int exit_status() const { return shut_down_ ? 0 : 1; }
  PositionEncoding encoding() const { return encoding_; }
  const DocumentStore& documents() const { return documents_; }

 private:
  enum class State : std::uint8_t { Fresh, Running, ShutDown };

  void serve(const Message& message, bool cancelled);
  void serve_request(const Request& request);
  void serve_notification(const Notification& notice);
  nlohmann::json initialize(const nlohmann::json& params);
  void answer(const Request& request, FeatureResult result);
  void publish(const std::string& uri);
  void mark_every_document_changed();

  Sender send_;
  Logger log_;
  EncodedSender send_encoded_;
  State state_ = State::Fresh;
  bool shut_down_ = false;
  bool exited_ = false;
  PositionEncoding encoding_ = PositionEncoding::Utf16;
  DocumentStore documents_;
  ExternConfiguration externs_;
  std::set<std::string> changed_;
};

}  // namespace qor_lsp
