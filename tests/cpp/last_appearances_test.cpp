#include "parser/last_appearances.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "streamed_build_law.hpp"

namespace zavuro {
namespace {

// The names handed out before each offset, in order.
std::vector<std::string> dropped_before(std::string_view text, std::vector<std::size_t> offsets) {
  LastAppearances appearances(text);
  std::vector<std::string> dropped;
  for (const std::size_t offset : offsets) {
    appearances.for_each_ending_before(offset, [&](std::string_view name) {
      dropped.push_back(std::string(name) + "@" + std::to_string(offset));
    });
  }
  return dropped;
}

TEST(LastAppearances, HandsOutEachNameOnceAfterItsLastAppearance) {
  //                           0         1         2         3         4
  //                           0123456789012345678901234567890123456789012345
  const std::string_view text = "$a = 1; $b_2 = $a; // $a\n\"$b_2\" $ $1 $$c";
  EXPECT_EQ(dropped_before(text, {8, 22, 23, 35, 100}),
            (std::vector<std::string>{"$a@23", "$b_2@35", "$c@100"}));
  EXPECT_EQ(dropped_before("no names $ here $9", {100}), std::vector<std::string>{});
}

// A binding dropped after the last statement that names it changes nothing a
// document builds to or fails with, compared with a build from the whole tree
// that drops nothing.
TEST(LastAppearances, DroppingBindingsLeavesEveryDocumentAsItWas) {
  const std::string_view cases[] = {
      "$a = CLASS(\"CS 1000\"); $b = [$a]; SELECT 1 FROM $b : \"x\";",
      "$a = 1; SELECT $a FROM CS 1000 : \"x\"; SELECT 1 FROM $a : \"y\";",
      "$a = CS 1000; SELECT 1 FROM $a : \"x\"; SELECT 1 FROM $b : \"y\";",
      "$a = 2; $a = [CS 1000, CS 2000]; SELECT $a FROM $a : \"x\";",
      "extern $n; $a = $n; SELECT $a FROM CS 1000 : \"x\"; SELECT $n FROM CS 1000 : \"y\";",
      "$d = \"text\"; SELECT 1 FROM CS 1000 : $d; SELECT 1 FROM CS 1000 : \"$d\" : $p;",
  };
  for (const std::string_view text : cases) {
    EXPECT_EQ(testing::streamed_build_disagreement(text), "") << text;
  }
}

}  // namespace
}  // namespace zavuro
