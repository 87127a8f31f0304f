#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parser/declared_externs.hpp"

namespace zavuro {
namespace {

struct DeclaredCase {
  std::string_view text;
  std::optional<std::vector<std::string>> names;
};

TEST(DeclaredExterns, NamesTheDeclarationsInOrder) {
  using Names = std::vector<std::string>;
  const DeclaredCase cases[] = {
      {"", Names{}},
      {R"(SELECT 1 FROM CLASS(MATH 1234) : "x";)", Names{}},
      {"extern $s;\r\n// between\nextern   $n ;\nSELECT $n FROM $s : \"x\";", Names{"$s", "$n"}},
      // Parses, but does not build: $p is not defined.
      {"extern $core;\nSELECT 1 FROM CLASS(MATH 1234) : \"x\" : $p;", Names{"$core"}},
      // A variable named like the keyword is no declaration.
      {"$extern = 1;\nSELECT $extern FROM CLASS(MATH 1234) : \"x\";", Names{}},
      {"extern $s;\nSELECT FROM $s : \"x\";", std::nullopt},
  };
  for (const DeclaredCase& example : cases) {
    EXPECT_EQ(declared_extern_names(example.text), example.names) << example.text;
  }
}

}  // namespace
}  // namespace zavuro
