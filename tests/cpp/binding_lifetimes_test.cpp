#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "parser/binding_lifetimes.hpp"
#include "parser/pipeline.hpp"

namespace zavuro {
namespace {

// For each statement of `document` (the end of input included), the
// variables whose binding ends with it, sorted.
std::vector<std::vector<std::string>> endings(std::string_view document) {
  auto tree = parse_document_tree(document);
  EXPECT_TRUE(tree.has_value()) << document;
  if (!tree) {
    return {};
  }
  const ParseNode file = *tree->top_level().begin();
  const BindingLifetimes lifetimes(file);
  std::vector<std::vector<std::string>> result;
  for (std::uint32_t statement = 0; statement < file.child_count(); ++statement) {
    std::vector<std::string>& ending = result.emplace_back();
    lifetimes.for_each_ending(statement, [&](std::string_view name) { ending.emplace_back(name); });
    std::sort(ending.begin(), ending.end());
  }
  return result;
}

TEST(BindingLifetimes, EachBindingEndsWithItsLastRead) {
  struct Case {
    std::string_view document;
    std::vector<std::vector<std::string>> expected;
  };
  const Case kCases[] = {
      // Unread bindings end where they are made; reads anywhere in a
      // requirement count.
      {R"($a = 1; $b = 2; $d = "x"; SELECT $a FROM [CLASS(MATH 1200)] : $d : $a;)",
       {{}, {"$b"}, {}, {"$a", "$d"}, {}}},
      // A binding read by the assignment that replaces it ends with that
      // assignment's binding, not after it.
      {R"($a = [TAG("x")]; $a = [$a, TAG("y")]; SELECT 1 FROM $a : "d";)", {{}, {}, {"$a"}, {}}},
      // A binding replaced without being read again ends with its last read.
      {R"($a = [TAG("x")]; SELECT 1 FROM $a : "d"; $a = 2; SELECT $a FROM $e : "d";)",
       {{}, {"$a"}, {}, {"$a"}, {}}},
      {R"(extern $e; SELECT 1 FROM [SELECT 1 FROM [$e]] : "d"; SELECT 1 FROM $e : "e";)",
       {{}, {}, {"$e"}, {}}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(endings(c.document), c.expected) << c.document;
  }
}

}  // namespace
}  // namespace zavuro
