/*
 * Cuts a growing byte buffer into message bodies with a three-state machine. Bytes are appended by
 * feed, and next moves from Headers to Body and back, handing out one body or error per call. A
 * refused message switches to Resync, which discards bytes until another length header turns up.
 * The states share offsets into one buffer, where everything before consumed_ is finished with, so
 * dropping that part must shift the other offsets too.
 */
#include "message_framing.hpp"

#include <algorithm>
#include <cctype>

namespace qor_lsp {
namespace {

// Must stay lower case: resynchronise lowers only the stream's side of the comparison.
constexpr std::string_view kLengthHeader = "content-length";
// A body at least this long is not copied out of the buffer.
constexpr std::size_t kLargeBody = 1024 * 1024;

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// Decimal digits only, no sign, no overflow.
std::optional<std::size_t> parse_length(std::string_view digits) {
  // Nineteen digits stay below 2^64, so the sum below cannot overflow a 64-bit size_t; leading
  // zeros count towards the nineteen.
  if (digits.empty() || digits.size() > 19) {
    return std::nullopt;
  }
  std::size_t value = 0;
  for (char digit : digits) {
    if (digit < '0' || digit > '9') {
      return std::nullopt;
    }
    value = value * 10 + static_cast<std::size_t>(digit - '0');
  }
  return value;
}

}  // namespace

void FrameDecoder::feed(std::string_view bytes) {
  // What was consumed is dropped once it is most of the buffer, so that the
  // buffer stays in proportion to what is still unread.
  if (consumed_ > 64 * 1024 && consumed_ * 2 > buffer_.size()) {
    // More than half the buffer goes, so each erase moves fewer bytes than it drops and the total
    // work stays linear.
    drop_consumed();
  }
  buffer_.append(bytes);
}

void FrameDecoder::drop_consumed() {
  buffer_.erase(0, consumed_);
  // An offset left behind consumed_ by an earlier state is clamped to 0 rather than wrapping below
  // it.
  line_start_ -= std::min(line_start_, consumed_);
  resync_from_ -= std::min(resync_from_, consumed_);
  consumed_ = 0;
}

bool FrameDecoder::holds_partial_message() const {
  // What is buffered here belongs to a message already reported as refused, so it is not reported
  // again as cut short.
  if (state_ == State::Resync) {
    return false;
  }
  return buffer_.find_first_not_of("\r\n", consumed_) != std::string::npos;
}

void FrameDecoder::start_headers() {
  state_ = State::Headers;
  line_start_ = consumed_;
  content_length_.reset();
  header_problem_.reset();
  header_seen_ = false;
}

FramingError FrameDecoder::refuse(std::string message, std::size_t resume_at) {
  state_ = State::Resync;
  consumed_ = resume_at;
  resync_from_ = resume_at;
  return FramingError{std::move(message)};
}

std::optional<std::expected<std::string, FramingError>> FrameDecoder::next() {
  for (;;) {
    switch (state_) {
      case State::Resync:
        if (!resynchronise()) {
          return std::nullopt;
        }
        break;
      case State::Headers:
        if (auto headers = read_headers()) {
          return headers;
        }
        // An empty result from read_headers means either that more bytes are needed or that the
        // block is complete; only state_ tells which.
        if (state_ != State::Body) {
          return std::nullopt;
        }
        break;
      case State::Body:
        return read_body();
    }
  }
}

bool FrameDecoder::resynchronise() {
  const auto found =
      std::search(buffer_.begin() + static_cast<std::ptrdiff_t>(resync_from_), buffer_.end(),
                  kLengthHeader.begin(), kLengthHeader.end(),
                  [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == y; });
  // Up to 13 bytes, one less than the header name, are kept: if the buffer ends in "Content-Le",
  // the next feed can still complete the match. Everything earlier has been searched and is given
  // up.
  if (found == buffer_.end()) {
    // The start of the header may be among the last bytes.
    const std::size_t keep = std::min(buffer_.size() - resync_from_, kLengthHeader.size() - 1);
    consumed_ = buffer_.size() - keep;
    resync_from_ = consumed_;
    return false;
  }
  consumed_ = static_cast<std::size_t>(found - buffer_.begin());
  start_headers();
  return true;
}

std::optional<std::expected<std::string, FramingError>> FrameDecoder::read_headers() {
  for (;;) {
    const std::size_t line_end = buffer_.find('\n', line_start_);
    const std::size_t header_end = line_end == std::string::npos ? buffer_.size() : line_end;
    // Checked before asking for a complete line, so that a line that never ends is refused too
    // instead of growing the buffer. Resuming one byte further on keeps resynchronise from finding
    // the same header at the same place and refusing it forever.
    if (header_end - consumed_ > limits_.header_bytes) {
      return std::unexpected(refuse(
          "the message header is longer than " + std::to_string(limits_.header_bytes) + " bytes",
          consumed_ + 1));
    }
    if (line_end == std::string::npos) {
      return std::nullopt;
    }
    std::string_view line(buffer_.data() + line_start_, line_end - line_start_);
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    line_start_ = line_end + 1;
    if (line.empty()) {
      if (!header_seen_) {
        // Blank lines between messages are let pass.
        consumed_ = line_start_;
        continue;
      }
      if (!header_problem_ && !content_length_) {
        header_problem_ = "the message header has no Content-Length";
      }
      // Problems wait for the blank line, so that the search resumes after the whole block and not
      // at a length header inside it. The first problem found is the one reported.
      if (header_problem_) {
        return std::unexpected(refuse(*header_problem_, line_start_));
      }
      body_length_ = *content_length_;
      if (body_length_ > limits_.body_bytes) {
        return std::unexpected(refuse("a message of " + std::to_string(body_length_) +
                                          " bytes is longer than the " +
                                          std::to_string(limits_.body_bytes) + " bytes accepted",
                                      line_start_));
      }
      consumed_ = line_start_;
      state_ = State::Body;
      if (body_length_ >= kLargeBody) {
        // The body is read into room made for it, and handed on as it is.
        drop_consumed();
        buffer_.reserve(body_length_ + kLargeBody);
      }
      return std::nullopt;
    }
    header_seen_ = true;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      header_problem_ = header_problem_.value_or("a message header line has no ':'");
      continue;
    }
    if (equals_ignoring_case(trimmed(line.substr(0, colon)), kLengthHeader)) {
      std::optional<std::size_t> length = parse_length(trimmed(line.substr(colon + 1)));
      if (!length) {
        header_problem_ = header_problem_.value_or("the Content-Length is not a number");
      } else if (content_length_ && *content_length_ != *length) {
        header_problem_ = header_problem_.value_or("two different Content-Length headers");
      } else {
        content_length_ = length;
      }
    }
  }
}

std::optional<std::expected<std::string, FramingError>> FrameDecoder::read_body() {
  if (buffer_.size() - consumed_ < body_length_) {
    return std::nullopt;
  }
  std::string body;
  if (body_length_ >= kLargeBody && consumed_ == 0) {
    // The bytes after the body are saved before the resize cuts them off, then become the new
    // buffer. consumed_ stays 0, which is where the next header starts.
    std::string rest = buffer_.substr(body_length_);
    buffer_.resize(body_length_);
    body = std::move(buffer_);
    buffer_ = std::move(rest);
  } else {
    body = buffer_.substr(consumed_, body_length_);
    consumed_ += body_length_;
  }
  // Runs after consumed_ and buffer_ are settled, because the next line start is taken from
  // consumed_.
  start_headers();
  return body;
}

// The length counts bytes, not characters: "{}" is announced as 2.
std::string frame_message(std::string_view body) {
  std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  framed += body;
  return framed;
}

}  // namespace qor_lsp
