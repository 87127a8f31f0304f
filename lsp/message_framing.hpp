#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace qor_lsp {

// How much a message may hold: a header block longer than `header_bytes` or
// a body announced longer than `body_bytes` is refused without being read.
struct FramingLimits {
  std::size_t header_bytes = 8 * 1024;
  std::size_t body_bytes = 256 * 1024 * 1024;
};

// Why a message could not be taken off the stream; what follows it is read
// from the next "Content-Length" header on.
struct FramingError {
  std::string message;
};

// Takes message bodies off a byte stream framed as the protocol frames them:
// header lines "Name: value" (names in any case; Content-Length required,
// Content-Type and any other header ignored) ending with an empty line, then
// exactly Content-Length bytes. Bytes arrive in pieces of any size; the work
// is linear in the bytes fed.
class FrameDecoder {
 public:
  explicit FrameDecoder(FramingLimits limits = {}) : limits_(limits) {}

  void feed(std::string_view bytes);
  // The next body, or the next framing error; none until more bytes come.
  std::optional<std::expected<std::string, FramingError>> next();
  // Whether bytes of a message not yet complete are waiting (at the end of
  // the stream, a message cut short).
  bool holds_partial_message() const;

 private:
  enum class State { Headers, Body, Resync };

  std::optional<std::expected<std::string, FramingError>> read_headers();
  std::optional<std::expected<std::string, FramingError>> read_body();
  bool resynchronise();
  FramingError refuse(std::string message, std::size_t resume_at);
  void start_headers();
  void drop_consumed();

  FramingLimits limits_;
  std::string buffer_;
  std::size_t consumed_ = 0;
  State state_ = State::Headers;
  // Within the header block being read: where the next line starts, and what
  // its lines said so far.
  std::size_t line_start_ = 0;
  std::optional<std::size_t> content_length_;
  std::optional<std::string> header_problem_;
  bool header_seen_ = false;
  std::size_t body_length_ = 0;
  std::size_t resync_from_ = 0;
};

// A body framed for the stream: "Content-Length: N\r\n\r\n" and the body.
std::string frame_message(std::string_view body);

}  // namespace qor_lsp
