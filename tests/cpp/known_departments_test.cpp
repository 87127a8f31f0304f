#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "parser/known_departments.hpp"
#include "zorv_departments/departments.hpp"

namespace zavuro {
namespace {

// The builders' table answers as the catalog does: for every code in it, and
// for texts one step away from one (a byte changed, dropped or added), which
// is where packing or probing would go wrong.
TEST(KnownDepartments, AgreesWithTheCatalog) {
  for (std::string_view code : ZORV_DEPARTMENTS_LIST()) {
    EXPECT_TRUE(is_catalog_department(code)) << code;
    const std::string text(code);
    const std::string near[] = {
        text.substr(1),
        text.substr(0, text.size() - 1),
        text + "A",
        "A" + text,
        text + std::string(1, '\0'),
        std::string(text).replace(0, 1, 1, static_cast<char>(text[0] + 1)),
        std::string(text).replace(text.size() - 1, 1, 1, static_cast<char>(text.back() ^ 0x20)),
    };
    for (const std::string& other : near) {
      EXPECT_EQ(is_catalog_department(other), is_known_department(other)) << '"' << other << '"';
    }
  }
  for (std::string_view other : {"", "A", "ZZZZZZZZ", "MATHEMATICS"}) {
    EXPECT_EQ(is_catalog_department(other), is_known_department(other)) << '"' << other << '"';
  }
}

}  // namespace
}  // namespace zavuro
