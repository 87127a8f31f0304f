#include "stdio_server.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include <poll.h>
#include <unistd.h>

#include "feature_request.hpp"
#include "language_server.hpp"
#include "message_body.hpp"
#include "message_framing.hpp"
#include "message_loop.hpp"
#include "message_queue.hpp"

namespace qor_lsp {
namespace {

// After a read or write of `descriptor` failed: whether to try it again,
// having waited for `events` when the descriptor is non-blocking (a client
// may hand the server a pipe or socket set so).
bool retry_after(int descriptor, short events) {
  if (errno == EINTR) {
    return true;
  }
  if (errno != EAGAIN && errno != EWOULDBLOCK) {
    return false;
  }
  pollfd ready{descriptor, events, 0};
  while (::poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

// Writes all of `bytes` to `descriptor`; false once it cannot.
bool write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (retry_after(descriptor, POLLOUT)) {
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Allocates nothing, so that it also serves to say that memory ran out.
void log_line(std::string_view line) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  write_all(STDERR_FILENO, line);
  write_all(STDERR_FILENO, "\n");
}

// How long the messages queued when the input ends may take to be served
// before the process ends anyway: the client is gone, and a check that takes
// longer, or is stuck, must not keep the process alive.
constexpr auto kServingAfterInputEnds = std::chrono::seconds(5);

// What the reading thread knows of the serving one.
struct ServingState {
  std::mutex mutex;
  std::condition_variable finished_changed;
  bool finished = false;
  std::atomic<int> exit_status{1};
};

UnreadableMessage framing_error(std::string reason) {
  return UnreadableMessage{error_codes::kParseError, std::move(reason), nlohmann::json()};
}

// Takes every whole message off `decoder` into `queue`.
void queue_messages(FrameDecoder& decoder, MessageQueue& queue) {
  while (auto frame = decoder.next()) {
    if (!*frame) {
      queue.push(std::unexpected(framing_error(std::move(frame->error().message))));
      continue;
    }
    const std::string body = std::move(**frame);
    queue.push(read_message_body(body));
  }
}

// Reads standard input until it ends, queueing each message; then gives the
// serving thread a while to finish before ending the process.
void read_messages(const std::shared_ptr<MessageQueue>& queue,
                   const std::shared_ptr<ServingState>& serving) {
  FrameDecoder decoder;
  std::string chunk(64 * 1024, '\0');
  for (;;) {
    const ssize_t count = ::read(STDIN_FILENO, chunk.data(), chunk.size());
    if (count < 0 && retry_after(STDIN_FILENO, POLLIN)) {
      continue;
    }
    if (count <= 0) {
      break;
    }
    try {
      decoder.feed(std::string_view(chunk.data(), static_cast<std::size_t>(count)));
      queue_messages(decoder, *queue);
    } catch (const std::bad_alloc&) {
      // The message being taken in is lost, and what was buffered with it;
      // the framing finds the next header in what follows.
      decoder = FrameDecoder();
      try {
        queue->push(std::unexpected(
            UnreadableMessage{error_codes::kInternalError, "out of memory", nlohmann::json()}));
      } catch (const std::bad_alloc&) {
        log_line("qor lsp: out of memory");
      }
    }
  }
  if (decoder.holds_partial_message()) {
    log_line("qor lsp: the input ended within a message");
  }
  queue->close();
  std::unique_lock lock(serving->mutex);
  if (!serving->finished_changed.wait_for(lock, kServingAfterInputEnds,
                                          [&] { return serving->finished; })) {
    log_line("qor lsp: the input ended; stopping");
    std::_Exit(serving->exit_status.load());
  }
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
  auto serving = std::make_shared<ServingState>();
  // The reader may be blocked in read() when the client says exit; it is
  // left behind and ends with the process.
  std::thread(read_messages, queue, serving).detach();
  int status = 1;
  try {
    status = run_message_loop(*queue, server, &serving->exit_status);
  } catch (const std::bad_alloc&) {
    log_line("qor lsp: out of memory");
    status = serving->exit_status.load();
  }
  {
    std::lock_guard lock(serving->mutex);
    serving->finished = true;
  }
  serving->finished_changed.notify_all();
  return status;
}

}  // namespace qor_lsp
