/*
 * Runs whole documents and single values through the parser's entry points and compares the
 * outcome with either a hand-built model or the list of messages that describe_error makes from an
 * error. Values for extern variables are written as source text and go through parse_var_value
 * first, so the extern tests also depend on that function. Success is asserted before the result
 * is dereferenced, and report_text supplies the message when a parse fails unexpectedly. The last
 * test swaps ordinary text for a huge mapping to reach the size limit.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "error_chain_description.hpp"
#include "parser/error.hpp"
#include "parser/model.hpp"
#include "parser/pipeline.hpp"

namespace zavuro {
namespace {

using testing::describe_error;

constexpr std::string_view kUsesExtern = R"(extern $a; SELECT 1 FROM $a : "d";)";

// A value that does not parse is recorded as a test failure, and an empty string value is returned
// so the caller can carry on. ADD_FAILURE is used because the fatal ASSERT macros only work in
// functions returning void.
VarValue value_of(std::string_view text) {
  auto value = parse_var_value(text);
  if (!value) {
    ADD_FAILURE() << report_text(value.error());
    return VarValue{std::string()};
  }
  return std::move(*value);
}

// Keys are stored exactly as written here, so a test decides for itself whether the leading `$` is
// present.
ExternalValues externals_of(std::initializer_list<std::pair<std::string, std::string_view>> items) {
  ExternalValues externals;
  for (const auto& [name, text] : items) {
    externals.emplace(name, value_of(text));
  }
  return externals;
}

TEST(Pipeline, EmptyDocumentsHaveNoRequirements) {
  for (std::string_view text : {"", " \n\t", "// nothing\n  // here"}) {
    auto parsed = parse_file(text);
    ASSERT_TRUE(parsed) << report_text(parsed.error());
    // Even a document without any requirement carries the version.
    EXPECT_EQ(parsed->version, zavuro::kVersion);
    EXPECT_TRUE(parsed->requirements.empty());
  }
}

TEST(Pipeline, ExternIsSatisfiedOnlyByItsFullName) {
  auto without = parse_file(kUsesExtern);
  ASSERT_FALSE(without);
  EXPECT_EQ(describe_error(without.error(), kUsesExtern),
            (std::vector<std::string>{
                "extern variable `$a` was declared but not provided by the caller @ `$a`"}));

  // The key `a` lacks the dollar sign, so the variable counts as not provided and the error must
  // equal the one from passing no externals at all.
  auto keyed_without_dollar =
      parse_file_with_externals(kUsesExtern, externals_of({{"a", R"(TAG("x"))"}}));
  ASSERT_FALSE(keyed_without_dollar);
  EXPECT_EQ(describe_error(keyed_without_dollar.error(), kUsesExtern),
            describe_error(without.error(), kUsesExtern));

  auto provided = parse_file_with_externals(kUsesExtern, externals_of({{"$a", R"(TAG("x"))"}}));
  ASSERT_TRUE(provided) << report_text(provided.error());
  // The size is asserted first because the next line indexes element 0.
  ASSERT_EQ(provided->requirements.size(), 1u);
  EXPECT_EQ(provided->requirements[0].query.selector, (std::vector<Selector>{Selector{Tag{"x"}}}));
}

TEST(Pipeline, ExtraExternalsAreIgnored) {
  auto with_extra = parse_file_with_externals(
      kUsesExtern, externals_of({{"$a", "MATH 1200"}, {"$unused", "7"}, {"$b", "\"s\""}}));
  ASSERT_TRUE(with_extra) << report_text(with_extra.error());
  auto exact = parse_file_with_externals(kUsesExtern, externals_of({{"$a", "MATH 1200"}}));
  ASSERT_TRUE(exact) << report_text(exact.error());
  EXPECT_EQ(*with_extra, *exact);
}

// Repeating a declaration is not an error, and the text 2-4 arrives in the query as Many{2, 4}.
TEST(Pipeline, ExternDeclaredTwiceBindsTheSameValue) {
  auto parsed = parse_file_with_externals(R"(extern $q; extern $q; SELECT $q FROM TAG("a") : "d";)",
                                          externals_of({{"$q", "2-4"}}));
  ASSERT_TRUE(parsed) << report_text(parsed.error());
  EXPECT_EQ(parsed->requirements[0].query.quantity, (Quantity{Many{2, 4}}));
}

TEST(Pipeline, ExternValuesAreCheckedWhereTheyAreUsed) {
  // Any kind binds; the kind is checked at the place of use.
  std::string_view document = R"(extern $a; SELECT $a FROM TAG("x") : "d";)";
  // The document holds `$a` twice, at offset 7 in the declaration and at offset 18 after SELECT.
  // The expected @18 shows that the error points at the use.
  auto parsed = parse_file_with_externals(document, externals_of({{"$a", "\"text\""}}));
  ASSERT_FALSE(parsed);
  EXPECT_EQ(describe_error(parsed.error(), document),
            (std::vector<std::string>{"failed parsing quantity",
                                      "expected quantity, found string (`$a`) @ `$a`@18"}));

  // A range from zero is a valid value, rejected only in a top-level query.
  auto from_zero = parse_file_with_externals(document, externals_of({{"$a", "0-4"}}));
  ASSERT_FALSE(from_zero);
  // Only the last message is compared, which is the one naming the cause and its position.
  EXPECT_EQ(describe_error(from_zero.error(), document).back(),
            "cannot select a range starting from zero on a top-level SELECT @ `$a`@18");
}

// Parsing stops after the longest value at the start of the text and ignores the rest. A range
// must be written without spaces, so "1 - 3" yields Single{1}, while "2-4" yields Many{2, 4}.
TEST(Pipeline, VarValueBuildsTheMatchedPrefix) {
  EXPECT_EQ(value_of("1"), VarValue{Quantity{Single{1}}});
  EXPECT_EQ(value_of("1 trailing words"), VarValue{Quantity{Single{1}}});
  EXPECT_EQ(value_of("1 - 3"), VarValue{Quantity{Single{1}}});
  EXPECT_EQ(value_of("2-4"), (VarValue{Quantity{Many{2, 4}}}));
  EXPECT_EQ(value_of("0-0"), (VarValue{Quantity{Many{0, 0}}}));
  EXPECT_EQ(value_of(R"("say ""hi""")"), VarValue{std::string("say \"hi\"")});
  EXPECT_EQ(value_of("MATH 1200L"), (VarValue{Class{"MATH", 1200, true}}));
  EXPECT_EQ(value_of(R"(TAG_DEPT("W", "MATH"))"), (VarValue{Selector{TagCode{"W", "MATH"}}}));
  // The nested query ends at the comma, so DIST becomes the second element of the outer list and
  // not another selector of the query. A range from zero is accepted at this nested level.
  EXPECT_EQ(
      value_of(R"([SELECT 0-2 FROM ECON 1100, DIST("x")])"),
      (VarValue{std::vector<Selector>{
          Selector{QORQuery{
              Quantity{Many{0, 2}}, QueryType::Select, {Selector{Class{"ECON", 1100, false}}}}},
          Selector{Dist{"x"}}}}));
}

// Each chain lists the outermost message first and the cause last. No externals can be passed
// here, so a variable inside a value is undefined, while a bare `$x` is not a value at all.
// Leading whitespace is not skipped either, which is why " 1" fails although "1 trailing words"
// parses.
TEST(Pipeline, VarValueErrors) {
  struct Case {
    std::string_view text;
    std::vector<std::string> chain;
  };
  const Case cases[] = {
      {"0", {"cannot assign zero as a quantity @ `0`"}},
      {"65536", {"quantity could not fit as u16", "(number too large to fit in target type)"}},
      {"5-3", {"for any range n-k, k>=n must be true. 3<5 @ `3`"}},
      {"TAG($t)", {"undefined variable `$t` @ `$t`"}},
      {"[CLASS(MATH 1234), $other]", {"undefined variable `$other` @ `$other`"}},
      {"[SELECT 1 FROM $inner]",
       {"could not parse nested query", "failed parsing selector",
        "undefined variable `$inner` @ `$inner`"}},
      {"$x", {"expected var_value @ ``"}},
      {" 1", {"expected var_value @ ``"}},
      {"", {"expected var_value @ ``"}},
  };
  for (const Case& c : cases) {
    auto value = parse_var_value(c.text);
    ASSERT_FALSE(value) << c.text;
    EXPECT_EQ(describe_error(value.error(), c.text), c.chain) << c.text;
  }
}

// The position is 1-based: "SELECT " fills columns 1 to 7, so the caret lands under the F of FROM,
// where a quantity was expected.
TEST(Pipeline, SyntaxErrorIsTheOnlyError) {
  auto parsed = parse_file("SELECT FROM CLASS(MATH 1234) : \"x\";");
  ASSERT_FALSE(parsed);
  EXPECT_EQ(report_text(parsed.error()),
            " --> 1:8\n"
            "  |\n"
            "1 | SELECT FROM CLASS(MATH 1234) : \"x\";\n"
            "  |        ^---\n"
            "  |\n"
            "  = expected quantity: (single: u16) or (multiple: u16-u16)");
}

// A read-only mapping of 4 GiB that the kernel never backs with memory: the
// size guard must answer before anything reads it.
class HugeInput {
 public:
  // 2^32 is the first size that no longer fits in 32 bits. The shift is done in std::size_t
  // because a plain int could not hold the result.
  static constexpr std::size_t kSize = std::size_t{1} << 32;
  HugeInput()
      : data_(mmap(nullptr, kSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) {
  }
  // mmap signals failure with MAP_FAILED, not with a null pointer, so that is the value to test
  // before unmapping.
  ~HugeInput() {
    if (data_ != MAP_FAILED) {
      munmap(data_, kSize);
    }
  }
  bool ok() const { return data_ != MAP_FAILED; }
  // The view borrows the mapping and is valid only while this object lives.
  std::string_view text() const { return {static_cast<const char*>(data_), kSize}; }

 private:
  void* data_;
};

TEST(Pipeline, InputsOfFourGibibytesAreRefused) {
  HugeInput input;
  // A machine that limits address space skips the test, since the parser has not been exercised at
  // that point.
  if (!input.ok()) {
    GTEST_SKIP() << "cannot reserve 4 GiB of address space";
  }
  const std::vector<std::string> expected = {"input is too large: 4 GiB or more"};
  auto file = parse_file(input.text());
  ASSERT_FALSE(file);
  // An empty document is passed for the description, which keeps the 4 GiB view out of that step.
  EXPECT_EQ(describe_error(file.error(), ""), expected);
  auto value = parse_var_value(input.text());
  ASSERT_FALSE(value);
  EXPECT_EQ(describe_error(value.error(), ""), expected);
}

}  // namespace
}  // namespace zavuro
