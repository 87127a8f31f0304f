/*
 * Feeds framed messages to FrameDecoder in pieces of several sizes and checks that the same bodies
 * and errors come out each time. Bytes go in through feed(), and next() is then called until it
 * gives nothing, since one piece may complete several messages or none. A refused header gives one
 * error, after which the decoder must find the next message by itself. The limits on header and
 * body size are passed in when the decoder is built.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message_framing.hpp"

namespace {

using qor_lsp::frame_message;
using qor_lsp::FrameDecoder;

// Everything the decoder gives for `input` fed in pieces of `piece` bytes:
// each body, or "error: MESSAGE".
std::vector<std::string> decode(const std::string& input, std::size_t piece,
                                qor_lsp::FramingLimits limits = {}) {
  FrameDecoder decoder(limits);
  std::vector<std::string> out;
  for (std::size_t at = 0; at < input.size(); at += piece) {
    decoder.feed(std::string_view(input).substr(at, piece));
    // The outer optional is empty when more bytes are needed; the inner value is either the body
    // or the error, so an error does not end the loop.
    while (auto frame = decoder.next()) {
      out.push_back(*frame ? **frame : "error: " + frame->error().message);
    }
  }
  return out;
}

TEST(LspFraming, BodiesComeOutWholeHoweverTheBytesAreSplit) {
  // The last body contains a blank line and a Content-Length line of its own. Only counting the
  // announced bytes, rather than searching for separators, keeps it whole.
  const std::string input = frame_message(R"({"a":1})") + frame_message("") +
                            "content-length: 3\r\nContent-Type: application/vscode-jsonrpc; "
                            "charset=utf-8\r\n\r\nxyz" +
                            frame_message("\xC3\xA9\r\n\r\nContent-Length: 1\r\n\r\n");
  const std::vector<std::string> expected = {R"({"a":1})", "", "xyz",
                                             "\xC3\xA9\r\n\r\nContent-Length: 1\r\n\r\n"};
  for (std::size_t piece : {1U, 2U, 7U, 4096U}) {
    EXPECT_EQ(decode(input, piece), expected) << "pieces of " << piece;
  }
}

TEST(LspFraming, LargeBodiesComeOutWholeBetweenOthers) {
  std::string large(3 * 1024 * 1024 + 5, 'x');
  // Marks spread through the body make a lost or shifted block visible: at 4099 the letter is 'a'
  // + 17, an 'r', among the x's.
  for (std::size_t at = 0; at < large.size(); at += 4099) {
    large[at] = static_cast<char>('a' + at % 26);
  }
  // The unfinished header at the end must give neither a body nor an error, so four results are
  // expected.
  const std::string input = frame_message("1") + frame_message(large) + frame_message("2") +
                            frame_message(large) + "Content-Length: 5\r\n";
  const std::vector<std::string> expected = {"1", large, "2", large};
  for (std::size_t piece :
       {std::size_t{7}, std::size_t{65536}, std::size_t{1} << 20, input.size()}) {
    EXPECT_TRUE(decode(input, piece) == expected) << "pieces of " << piece;
  }
}

TEST(LspFraming, BadHeadersAreRefusedAndReadingResumesAtTheNextMessage) {
  struct Case {
    std::string header;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"Content-Type: x\r\n\r\n", "the message header has no Content-Length"},
      {"Content-Length: ten\r\n\r\n", "the Content-Length is not a number"},
      {"Content-Length: -1\r\n\r\n", "the Content-Length is not a number"},
      {"Content-Length: 99999999999999999999\r\n\r\n", "the Content-Length is not a number"},
      {"Content-Length: 2\r\nContent-Length: 3\r\n\r\n", "two different Content-Length headers"},
      {"garbage\r\n\r\n", "a message header line has no ':'"},
  };
  for (const Case& bad : cases) {
    const std::string input = bad.header + frame_message("next");
    for (std::size_t piece : {1U, 4096U}) {
      EXPECT_EQ(decode(input, piece), (std::vector<std::string>{"error: " + bad.error, "next"}))
          << bad.header;
    }
  }
}

TEST(LspFraming, HugeLengthsAndEndlessHeadersAreRefusedWithoutReadingThem) {
  qor_lsp::FramingLimits limits{64, 1000};
  // 1001 is one byte over the limit. The refused body is never sent here, and "ok" is still read,
  // so the decoder does not skip the announced length.
  EXPECT_EQ(decode("Content-Length: 1001\r\n\r\n" + frame_message("ok"), 4096, limits),
            (std::vector<std::string>{
                "error: a message of 1001 bytes is longer than the 1000 bytes accepted", "ok"}));
  EXPECT_EQ(decode(std::string(100, 'x') + frame_message("ok"), 3, limits),
            (std::vector<std::string>{"error: the message header is longer than 64 bytes", "ok"}));

  // A header without end, a megabyte long, costs no more than its bytes and
  // is refused once.
  FrameDecoder decoder(limits);
  std::size_t errors = 0;
  // An error for each piece fed would count up to 1000; the header must be refused once and the
  // rest dropped quietly.
  for (int i = 0; i < 1000; ++i) {
    decoder.feed(std::string(1000, 'h'));
    while (auto frame = decoder.next()) {
      errors += frame->has_value() ? 0 : 1;
    }
  }
  EXPECT_EQ(errors, 1U);
}

TEST(LspFraming, TellsWhenTheInputEndsWithinAMessage) {
  FrameDecoder decoder;
  decoder.feed(frame_message("whole") + "\r\n");
  ASSERT_TRUE(decoder.next().has_value());
  EXPECT_FALSE(decoder.next().has_value());
  // The stray line break after the whole message does not count as the start of another.
  EXPECT_FALSE(decoder.holds_partial_message());
  // Three of the nine announced bytes have arrived.
  decoder.feed("Content-Length: 9\r\n\r\nabc");
  EXPECT_FALSE(decoder.next().has_value());
  EXPECT_TRUE(decoder.holds_partial_message());
}

}  // namespace
