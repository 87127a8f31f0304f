#include "stdio_server.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

#include "language_server.hpp"
#include "message_framing.hpp"
#include "message_loop.hpp"
#include "message_queue.hpp"

namespace qor_lsp {
namespace {

// Writes all of `bytes` to `descriptor`; false once it cannot.
bool write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void log_line(std::string_view line) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::string text(line);
  text += '\n';
  write_all(STDERR_FILENO, text);
}

IncomingMessage parsed(const std::string& body) {
  nlohmann::json message = nlohmann::json::parse(body, nullptr, false);
  if (message.is_discarded()) {
    return std::unexpected("the message is not valid JSON");
  }
  return message;
}

// Reads standard input until it ends, queueing each message.
void read_messages(const std::shared_ptr<MessageQueue>& queue) {
  FrameDecoder decoder;
  std::string chunk(64 * 1024, '\0');
  for (;;) {
    const ssize_t count = ::read(STDIN_FILENO, chunk.data(), chunk.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      break;
    }
    decoder.feed(std::string_view(chunk.data(), static_cast<std::size_t>(count)));
    while (auto frame = decoder.next()) {
      if (*frame) {
        queue->push(parsed(**frame));
      } else {
        queue->push(std::unexpected(frame->error().message));
      }
    }
  }
  if (decoder.holds_partial_message()) {
    log_line("qor lsp: the input ended within a message");
  }
  queue->close();
}

}  // namespace

int serve_stdio() {
  // A client gone away shows as a failed write, not as a signal.
  std::signal(SIGPIPE, SIG_IGN);
  bool output_open = true;
  LanguageServer server(
      [&](const nlohmann::json& message) {
        if (output_open) {
          const std::string body =
              message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
          output_open = write_all(STDOUT_FILENO, frame_message(body));
        }
      },
      log_line,
      [&](std::string_view body) {
        // Framed as frame_message frames, in two writes: an answer this
        // large is not copied behind its header.
        if (output_open) {
          const std::string header = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
          output_open = write_all(STDOUT_FILENO, header) && write_all(STDOUT_FILENO, body);
        }
      });
  auto queue = std::make_shared<MessageQueue>();
  // The reader may be blocked in read() when the client says exit; it is
  // left behind and ends with the process.
  std::thread(read_messages, queue).detach();
  return run_message_loop(*queue, server);
}

}  // namespace qor_lsp
