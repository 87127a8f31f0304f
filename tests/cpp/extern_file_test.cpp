/*
 * Holds read_extern_file to the exact wording of its refusals. refusal joins the place, a space
 * and the message into one string, so a syntax error starts with ":line:column" and a wrong value,
 * which has no place, starts with the bare space. The nesting test instead passes a DeepRead to
 * read_deep through run_on_small_stack and looks at its message afterwards.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "parser/extern_file.hpp"
#include "small_stack.hpp"

namespace zavuro {
namespace {

using namespace std::string_literals;

std::string refusal(std::string_view content) {
  const auto read = read_extern_file(content);
  EXPECT_FALSE(read.has_value()) << content;
  // An accepted read has no error to look into, so it gives an empty string, which equals none of
  // the expected texts.
  return read ? std::string() : read.error().place + " " + read.error().message;
}

// nlohmann's lexer ends the input at a NUL between tokens: each NUL here is
// refused as the stray byte beside it is.
TEST(ExternFile, ANulByteIsAStrayByteLikeAnyOther) {
  struct Case {
    std::string with_nul;
    std::string with_stray_byte;
    std::string_view refusal;
  };
  // The s suffix keeps the bytes from the NUL on, where a plain literal converted to a string
  // would end. In the first case {"$a": "1"} fills columns 1 to 11, so the stray byte is at 12.
  const Case cases[] = {
      {"{\"$a\": \"1\"}\0 junk"s, "{\"$a\": \"1\"}x junk",
       ":1:12 not valid JSON: invalid literal, expected end of input"},
      {"{\"$a\": \"1\"}\n\0"s, "{\"$a\": \"1\"}\nx",
       ":2:1 not valid JSON: invalid literal, expected end of input"},
      {"{\"$a\": \0}"s, "{\"$a\": x}", ":1:8 not valid JSON: invalid literal"},
      {"{\"$a\": \"1\",\0}"s, "{\"$a\": \"1\",x}",
       ":1:12 not valid JSON: invalid literal, expected string literal"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal(c.with_nul), c.refusal) << c.with_stray_byte;
    EXPECT_EQ(refusal(c.with_stray_byte), c.refusal) << c.with_stray_byte;
  }
  EXPECT_EQ(refusal("{\"$a\": \"1\0\"}"s),
            ":1:10 not valid JSON: invalid string: control character U+0000 (NUL) must be escaped "
            "to \\u0000");
}

TEST(ExternFile, ANameInAMessageIsCutAndEscaped) {
  EXPECT_EQ(refusal(R"({"$n": 2})"), " the value of \"$n\" is not a string");
  EXPECT_EQ(refusal("{\"$a\\\"\u00a0\\t\": []}"),
            " the value of \"$a\\\"\\u00a0\\t\" is not a string");
  // The "$" and 63 "x" make 64 characters kept out of 10,000,001.
  EXPECT_EQ(refusal("{\"$" + std::string(10'000'000, 'x') + "\": null}"),
            " the value of \"$" + std::string(63, 'x') + "\u2026\" is not a string");
}

struct DeepRead {
  std::string content;
  std::string refusal;
};

void* read_deep(void* argument) {
  auto* deep = static_cast<DeepRead*>(argument);
  const auto read = read_extern_file(deep->content);
  deep->refusal = read ? "read" : read.error().message;
  return nullptr;
}

TEST(ExternFile, DeeplyNestedValuesNeedNoDeepStack) {
  // A million levels on a 64 KiB stack leave under a tenth of a byte for each, so recursion by
  // level would overflow it.
  constexpr std::size_t kDepth = 1'000'000;
  DeepRead deep{
      "{\"$a\": \"1\", \"$deep\": " + std::string(kDepth, '[') + std::string(kDepth, ']') + "}",
      {}};
  ASSERT_TRUE(run_on_small_stack(64 * 1024, read_deep, &deep));
  EXPECT_EQ(deep.refusal, "the value of \"$deep\" is not a string");
}

}  // namespace
}  // namespace zavuro
