/*
 * Checks that Text keeps its bytes, shares long contents and compares by content, and that
 * DepartmentCode takes four bytes but not five. The Text tests build their contents with
 * text_of_length, and no state passes from one test to the next.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "base/internal_fault.hpp"
#include "parser/department_code.hpp"
#include "parser/text.hpp"

namespace zavuro {
namespace {

// Lengths around the inline limit, and one far past it.
const std::size_t kLengths[] = {0, 1, 14, 15, 16, 17, 300};

// Cycles through the alphabet, so a lost or shifted byte shows: length 27 ends with a second 'a'.
std::string text_of_length(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    text += static_cast<char>('a' + i % 26);
  }
  return text;
}

TEST(ModelText, HoldsItsBytesThroughCopiesMovesAndAssignments) {
  for (std::size_t length : kLengths) {
    const std::string expected = text_of_length(length);
    // Held in an optional so that reset() ends its life before the checks; a copy still leaning on
    // its storage would then fail.
    std::optional<Text> original(std::in_place, expected);
    Text copy = *original;
    Text assigned("x");
    assigned = copy;
    Text& same = assigned;
    assigned = same;
    Text moved = std::move(*original);
    original.reset();

    EXPECT_EQ(copy.view(), expected) << length;
    EXPECT_EQ(assigned.view(), expected) << length;
    EXPECT_EQ(moved.view(), expected) << length;
    EXPECT_EQ(copy.size(), length);

    // One byte longer, so the assignment also replaces a value with one of another size, while
    // `copy` must stay unchanged.
    moved = Text(text_of_length(length + 1));
    EXPECT_EQ(moved.view(), text_of_length(length + 1)) << length;
    EXPECT_EQ(copy.view(), expected) << length;
  }
}

TEST(ModelText, LongTextsAreSharedByTheirCopies) {
  const Text original(text_of_length(40));
  const Text copy = original;
  EXPECT_EQ(copy.view().data(), original.view().data());
}

TEST(ModelText, EqualityIsByContent) {
  for (std::size_t length : kLengths) {
    const std::string content = text_of_length(length);
    EXPECT_EQ(Text(content), Text(content)) << length;
    EXPECT_EQ(Text(content), content) << length;
    EXPECT_FALSE(Text(content) == Text(content + "a")) << length;
  }
  // The explicit length makes this a one-byte text holding NUL, which must differ from the empty
  // text.
  EXPECT_FALSE(Text("") == Text(std::string_view("\0", 1)));
}

TEST(ModelDepartmentCode, HoldsCodesOfUpToFourBytes) {
  for (std::string_view code : {"", "ART", "C&I", "MATH"}) {
    EXPECT_EQ(DepartmentCode(code).view(), code);
  }
  EXPECT_EQ(DepartmentCode("MATH"), DepartmentCode("MATH"));
  EXPECT_FALSE(DepartmentCode("MAT") == DepartmentCode("MATH"));
  EXPECT_THROW(DepartmentCode("MATHS"), InternalFault);
}

}  // namespace
}  // namespace zavuro
