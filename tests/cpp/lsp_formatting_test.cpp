/*
 * Checks the formatting of a whole document and of a range of lines by applying the returned edit
 * to the text and comparing the result with zavuro::format_document. Both entry points take a text
 * together with a TextPositions built over that same text, and give a JSON array of edits or an
 * error. A text with nothing to change gives an empty array, while a text that cannot be parsed,
 * or a range that misses the change, gives an error.
 */
#include <gtest/gtest.h>

#include <string>

#include "document_formatting.hpp"
#include "format/format_document.hpp"

namespace {

using qor_lsp::PositionEncoding;
using qor_lsp::TextPositions;

nlohmann::json lines(std::size_t first, std::size_t last) {
  return {{"start", {{"line", first}, {"character", 0}}},
          {"end", {{"line", last}, {"character", 3}}}};
}

// Applies one edit given in UTF-16 positions.
std::string applied(const std::string& text, const nlohmann::json& edit) {
  const TextPositions positions(text, PositionEncoding::Utf16);
  // Offsets are in bytes, so they can cut the string directly. The dereference needs a well-formed
  // position.
  const std::size_t start = *positions.offset(edit["range"]["start"]);
  const std::size_t end = *positions.offset(edit["range"]["end"]);
  return text.substr(0, start) + edit["newText"].get<std::string>() + text.substr(end);
}

const std::string kTidy = "$a = CLASS(MATH 1234);\r\n";
const std::string kMessy = "SELECT  1   FROM $a :  \"Café\";\r\n";

TEST(LspFormatting, TheWholeDocumentIsOneEditOrNone) {
  const std::string text = kTidy + kMessy;
  const TextPositions positions(text, PositionEncoding::Utf16);
  auto edits = qor_lsp::format_whole_document(text, positions);
  ASSERT_TRUE(edits);
  ASSERT_EQ(edits->size(), 1U);
  const std::string formatted = applied(text, (*edits)[0]);
  EXPECT_EQ(formatted, *zavuro::format_document(text));
  const TextPositions again(formatted, PositionEncoding::Utf16);
  EXPECT_EQ(qor_lsp::format_whole_document(formatted, again), nlohmann::json::array());

  const std::string broken = "SELECT FROM CLASS(MATH 1234) : \"x\";\n";
  auto refused =
      qor_lsp::format_whole_document(broken, TextPositions(broken, PositionEncoding::Utf16));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, qor_lsp::error_codes::kRequestFailed);
  EXPECT_EQ(refused.error().message,
            "1:8: error: expected quantity: (single: u16) or (multiple: u16-u16)");
}

TEST(LspFormatting, ARangeGetsTheEditOnlyWhenEveryChangeIsWithinItsLines) {
  const std::string text = kTidy + kMessy + kTidy;
  const TextPositions positions(text, PositionEncoding::Utf16);
  for (const nlohmann::json& range : {lines(1, 1), lines(0, 2)}) {
    auto edits = qor_lsp::format_document_range(text, positions, range);
    ASSERT_TRUE(edits) << range.dump() << edits.error().message;
    ASSERT_EQ(edits->size(), 1U);
    // The edit is the messy line, whole.
    EXPECT_EQ((*edits)[0]["range"], (nlohmann::json{{"start", {{"line", 1}, {"character", 0}}},
                                                    {"end", {{"line", 2}, {"character", 0}}}}));
    EXPECT_EQ(applied(text, (*edits)[0]), *zavuro::format_document(text));
  }
  auto outside = qor_lsp::format_document_range(text, positions, lines(2, 2));
  ASSERT_FALSE(outside);
  EXPECT_EQ(outside.error().code, qor_lsp::error_codes::kRequestFailed);

  const std::string tidy = kTidy + kTidy;
  EXPECT_EQ(qor_lsp::format_document_range(tidy, TextPositions(tidy, PositionEncoding::Utf16),
                                           lines(0, 0)),
            nlohmann::json::array());
  EXPECT_FALSE(qor_lsp::format_document_range(tidy, TextPositions(tidy, PositionEncoding::Utf16),
                                              nlohmann::json::object()));
}

}  // namespace
