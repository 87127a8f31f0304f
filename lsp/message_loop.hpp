#pragma once

#include <atomic>

#include "language_server.hpp"
#include "message_queue.hpp"

namespace qor_lsp {

// Serves the queue's messages in order until the client says exit or the
// queue closes, publishing diagnostics whenever no further change of their
// document is queued. The exit status: the server's at exit; at the end of
// the input without exit, 0 after shutdown, else 1. `exit_status`, when
// given, follows it after each message, for another thread to read.
int run_message_loop(MessageQueue& queue, LanguageServer& server,
                     std::atomic<int>* exit_status = nullptr);

}  // namespace qor_lsp
