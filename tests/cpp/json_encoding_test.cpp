#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/nesting_limit.hpp"
#include "json/document_json.hpp"
#include "json/json_scalars.hpp"
#include "json/json_writer.hpp"
#include "sample_documents.hpp"

namespace zavuro {
namespace {

using testing::make_class;
using testing::nested_query_file;
using testing::select_query;
using testing::single_requirement_file;

// The general writer, which escapes one byte at a time, is the reference.
std::string written_by_writer(std::string_view text) {
  JsonWriter writer(JsonStyle::Compact);
  writer.string_value(text);
  return std::move(writer).finish().value();
}

std::string written_string(std::string_view text) {
  std::string out(json_string_bound(text.size()), '\0');
  out.resize(static_cast<std::size_t>(write_json_string(out.data(), text) - out.data()));
  return out;
}

// Every byte that needs an escape, and a few that do not, at every place in
// texts that end inside or just past the eight-byte steps.
TEST(JsonScalars, StringsEscapeLikeTheWriterWhereverTheByteStands) {
  const std::string kSpecial = std::string("\"\\\b\t\n\f\r\x01\x1f\x7f/ \xc3\xa9", 15) + '\0';
  for (std::size_t length = 0; length <= 19; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const char special : kSpecial) {
        std::string text(length, 'a');
        text[at] = special;
        ASSERT_EQ(written_string(text), written_by_writer(text))
            << "length " << length << ", byte " << int(special) << " at " << at;
      }
    }
  }
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) {
    every_byte.push_back(static_cast<char>(byte));
  }
  EXPECT_EQ(written_string(every_byte), written_by_writer(every_byte));
}

TEST(JsonScalars, CodesWriteLikeStrings) {
  const std::vector<std::string> codes = {"",   "A",  "CS",    "C&I",   "MATH",    "A\"",
                                          "\\", "\t", "A\x01", "ZZZ\"", "\xc3\xa9"};
  for (const std::string& code : codes) {
    std::array<char, 4> bytes{};
    code.copy(bytes.data(), bytes.size());
    std::string out(json_string_bound(4), '\0');
    out.resize(static_cast<std::size_t>(write_json_code(out.data(), bytes.data()) - out.data()));
    EXPECT_EQ(out, written_by_writer(code)) << code;
  }
}

TEST(JsonScalars, NumbersAtEveryDigitCount) {
  constexpr std::array<std::uint16_t, 11> kNumbers = {0,    7,    10,   99,    100,  999,
                                                      1000, 4096, 9999, 10000, 65535};
  for (const std::uint16_t number : kNumbers) {
    std::array<char, kLongestUint16Digits> digits{};
    char* end = write_json_number(digits.data(), number);
    EXPECT_EQ(std::string(digits.data(), end), std::to_string(number));
  }
}

// nlohmann/json lays out and escapes as the encoder does, and keeps member
// order in ordered_json, so it can re-encode the compact text independently.
void expect_consistent_encodings(const QORQueryFile& file) {
  const std::string compact = encode_json_compact(file).value();
  const std::string pretty = encode_json_pretty(file).value();
  const auto read = nlohmann::ordered_json::parse(compact);
  EXPECT_EQ(read.dump(), compact);
  EXPECT_EQ(read.dump(2), pretty);
}

// Texts that grow sixfold and deep indentation outgrow the first guess at
// the size.
TEST(DocumentJsonEncoding, OutgrowingTheExpectedSize) {
  expect_consistent_encodings(single_requirement_file(
      select_query(Quantity{Single{1}}, {Selector{Tag{"t"}}}), std::string(20000, '\x01'), 3));
  expect_consistent_encodings(nested_query_file(kMaxNestingDepth));
  QORQuery many = select_query(Quantity{Many{0, 65535}}, {});
  for (int i = 0; i < 2000; ++i) {
    many.selector.push_back(Selector{
        RangeTag{make_class("C&I", 1000), make_class("ZZZZ", 9999, true), std::string(40, '"')}});
  }
  many.selector.push_back(Selector{select_query(Quantity{Single{2}}, {})});
  expect_consistent_encodings(single_requirement_file(std::move(many), "", 65535));
}

}  // namespace
}  // namespace zavuro
