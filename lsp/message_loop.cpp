/*
 * Pops messages one at a time and hands each to the server, readable or not, then lets due
 * diagnostics out unless the server has exited.
 */
#include "message_loop.hpp"

#include <new>

namespace qor_lsp {
namespace {

void serve_one(IncomingMessage& message, MessageQueue& queue, LanguageServer& server) {
  if (message) {
    // Asked before the message is moved into the server, since the queue needs its id and method.
    const bool cancelled = queue.take_cancellation(*message);
    server.handle(std::move(*message), cancelled);
  } else {
    server.handle_unreadable(message.error());
  }
  if (!server.exited()) {
    server.publish_due([&](std::string_view uri) { return queue.queued_changes(uri) > 0; });
  }
}

}  // namespace

int run_message_loop(MessageQueue& queue, LanguageServer& server, std::atomic<int>* exit_status) {
  while (std::optional<IncomingMessage> message = queue.pop()) {
    try {
      serve_one(*message, queue, server);
    } catch (const std::bad_alloc&) {
      // Past what the server catches itself: the answer could not be made.
      server.note("qor lsp: out of memory");
    }
    // Reached after a failed allocation too, so the other thread's view stays current.
    if (exit_status != nullptr) {
      exit_status->store(server.exit_status());
    }
    if (server.exited()) {
      break;
    }
  }
  return server.exit_status();
}

}  // namespace qor_lsp
