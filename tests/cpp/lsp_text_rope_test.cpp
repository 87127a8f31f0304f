#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_positions.hpp"
#include "text_rope.hpp"

// The rope finds every position where TextPositions finds it, on texts whose
// chunk boundaries (every 128 bytes as built) fall between the bytes of a
// "\r\n" and within characters of two to four bytes, and after edits that
// join a "\r" and a "\n" across chunks or part them again.
namespace {

using qor_lsp::PositionEncoding;
using qor_lsp::ProtocolPosition;
using qor_lsp::TextPositions;
using qor_lsp::TextRope;

void expect_same_offsets(const TextRope& rope, const std::string& text) {
  ASSERT_EQ(rope.text(), text);
  for (PositionEncoding encoding : {PositionEncoding::Utf16, PositionEncoding::Utf8}) {
    const TextPositions positions(text, encoding);
    for (std::uint64_t line = 0; line < positions.line_count() + 2; ++line) {
      const std::uint64_t longest =
          line < positions.line_count()
              ? positions.line_content_end(line) - positions.line_start(line) + 3
              : 2;
      for (std::uint64_t character = 0; character < longest; ++character) {
        ASSERT_EQ(rope.offset(line, character, encoding),
                  positions.offset(ProtocolPosition{line, character}))
            << "line " << line << ", character " << character << " of " << text.size() << " bytes, "
            << (encoding == PositionEncoding::Utf8 ? "UTF-8" : "UTF-16");
      }
    }
    ASSERT_EQ(rope.offset(UINT64_MAX, UINT64_MAX, encoding), text.size());
    ASSERT_EQ(rope.offset(0, UINT64_MAX, encoding),
              positions.offset(ProtocolPosition{0, UINT64_MAX}));
  }
}

TEST(LspTextRope, FindsPositionsAcrossChunkBoundaries) {
  const std::string emoji = "\xF0\x9F\x98\x80";
  const std::vector<std::string> texts = {
      "",
      "\r\n",
      "\r",
      std::string(127, 'a') + "\r\n" + "b",                            // "\r" | "\n"
      std::string(126, 'a') + emoji + "x\n",                           // within a 4-byte character
      std::string(127, 'a') + "\xC3\xA9\r\r\n\n",                      // within a 2-byte one
      std::string(300, 'a') + "\xE2\x82\xAC" + std::string(900, 'b'),  // one long line
      std::string(127, '\n') + "\r\n\r" + emoji + "\r",
  };
  for (const std::string& text : texts) {
    expect_same_offsets(TextRope(text), text);
  }
}

TEST(LspTextRope, JoinsAndPartsLineBreaksAcrossChunks) {
  struct Edit {
    std::size_t start;
    std::size_t end;
    std::string text;
  };
  // The first chunk ends with "\r"; the second starts with "x\n".
  std::string text = std::string(127, 'a') + "\r" + "x\n" + std::string(300, 'c') + "\r\n";
  TextRope rope(text);
  const std::vector<Edit> edits = {
      {128, 129, ""},                     // "\r" | "\n": one break across two chunks
      {128, 128, "y"},                    // parted again
      {128, 129, ""},                     // and joined
      {127, 127, std::string(600, 'd')},  // a long insertion, cut into chunks
      {126, 130, "\n\r"},                 // across chunks
      {10, 700, "\xF0\x9F\x98\x80\r"},    // a range across many chunks
      {0, 0, "\n"},
      {0, 40, ""},
  };
  for (const Edit& edit : edits) {
    rope.replace(edit.start, edit.end, edit.text);
    text.replace(edit.start, edit.end - edit.start, edit.text);
    expect_same_offsets(rope, text);
  }
}

}  // namespace
