/*
 * Checks that model values copy independently and that their variants report the right names.
 * Queries hold selectors, and a selector can hold a query, so the copy tests build such chains,
 * change the copy through innermost_class and then compare the original.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "parser/model.hpp"

namespace zavuro {
namespace {

Selector math_class(std::uint16_t number) {
  return Selector{Class{"MATH", number, false}};
}

// Gives the query exactly one selector, which is the path innermost_class follows down.
Selector nested_query(Selector inner) {
  return Selector{QORQuery{Quantity{Single{1}}, QueryType::Select, {std::move(inner)}}};
}

// The innermost class of a chain of nested queries.
Class& innermost_class(Selector& selector) {
  // Follows the first selector of each query until one is not a query. That one must hold a Class,
  // or std::get throws, and no query on the way may have an empty selector list. The reference
  // points into the argument, so writing through it changes the caller's value.
  Selector* current = &selector;
  while (auto* query = std::get_if<QORQuery>(&current->value)) {
    current = &query->selector.front();
  }
  return std::get<Class>(current->value);
}

TEST(Model, NestedQueriesCopyDeeply) {
  Selector original = nested_query(nested_query(nested_query(math_class(1200))));
  Selector copy = original;
  ASSERT_EQ(copy, original);

  // Edits both the deepest and the outermost level, so sharing at either one would alter the
  // original.
  innermost_class(copy).course_number = 1210;
  innermost_class(copy).department_id = "CSCI";
  std::get<QORQuery>(copy.value).quantity = Quantity{Many{1, 2}};

  EXPECT_NE(copy, original);
  EXPECT_EQ(innermost_class(original), (Class{"MATH", 1200, false}));
  EXPECT_EQ(std::get<QORQuery>(original.value).quantity, Quantity{Single{1}});
  EXPECT_EQ(innermost_class(copy), (Class{"CSCI", 1210, false}));
}

TEST(Model, VarValueCopiesDeeply) {
  VarValue original{std::vector<Selector>{nested_query(math_class(1200)), math_class(2000)}};
  VarValue copy = original;
  auto& selectors = std::get<std::vector<Selector>>(copy.value);
  innermost_class(selectors.front()).lab = true;
  selectors.pop_back();
  EXPECT_EQ(std::get<std::vector<Selector>>(original.value).size(), 2U);
  EXPECT_FALSE(innermost_class(std::get<std::vector<Selector>>(original.value).front()).lab);
}

TEST(Model, KindNames) {
  // The wrapper decides the name: a Class inside a Selector is a "selector", while a bare Class is
  // a "class".
  EXPECT_EQ(kind_name(VarValue{std::vector<Selector>{}}), "selector list");
  EXPECT_EQ(kind_name(VarValue{math_class(1200)}), "selector");
  EXPECT_EQ(kind_name(VarValue{Quantity{Many{1, 2}}}), "quantity");
  EXPECT_EQ(kind_name(VarValue{std::string("text")}), "string");
  EXPECT_EQ(kind_name(VarValue{Class{"MATH", 1200, true}}), "class");
}

TEST(Model, SelectorVariantNames) {
  Class a{"MATH", 1200, false};
  Class b{"MATH", 1300, true};
  struct Case {
    Selector selector;
    std::string_view name;
  };
  const Case cases[] = {
      {Selector{a}, "Class"},
      {Selector{Placement{"p"}}, "Placement"},
      {Selector{Tag{"t"}}, "Tag"},
      {Selector{TagCode{"t", "c"}}, "TagCode"},
      {Selector{Dist{"d"}}, "Dist"},
      {Selector{DistCode{"d", "c"}}, "DistCode"},
      {Selector{Range{a, b}}, "Range"},
      {Selector{RangeDist{a, b, "d"}}, "RangeDist"},
      {Selector{RangeTag{a, b, "t"}}, "RangeTag"},
      {nested_query(Selector{a}), "Query"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(selector_variant_name(c.selector), c.name);
  }
}

TEST(Model, DocumentDefaults) {
  QORQueryFile file;
  EXPECT_EQ(file.version, zavuro::kVersion);
  EXPECT_TRUE(file.requirements.empty());
}

}  // namespace
}  // namespace zavuro
