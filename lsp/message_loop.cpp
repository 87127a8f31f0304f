#include "message_loop.hpp"

namespace qor_lsp {

int run_message_loop(MessageQueue& queue, LanguageServer& server) {
  while (std::optional<IncomingMessage> message = queue.pop()) {
    if (*message) {
      const bool cancelled = queue.take_cancellation(**message);
      server.handle(**message, cancelled);
    } else {
      server.handle_unreadable(message->error());
    }
    if (server.exited()) {
      break;
    }
    server.publish_due([&](std::string_view uri) { return queue.queued_changes(uri) > 0; });
  }
  return server.exit_status();
}

}  // namespace qor_lsp
