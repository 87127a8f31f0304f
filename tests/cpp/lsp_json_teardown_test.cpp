/*
 * Checks that tear_down leaves null behind for very deep, very wide and scalar values.
 */
#include <gtest/gtest.h>

#include "json_teardown.hpp"

namespace {

TEST(LspJsonTeardown, EmptiesValuesOfAnyShape) {
  // Deeper than the path it keeps, wide, and mixed.
  nlohmann::json deep = nlohmann::json::array();
  // Each pass adds an object and an array, so the value ends 200,000 levels deeper. Moving avoids
  // a copy, which would recurse through all of them.
  for (int level = 0; level < 100'000; ++level) {
    nlohmann::json outer = {{"a", 1}, {"b", std::move(deep)}};
    deep = nlohmann::json::array({std::move(outer), "x"});
  }
  nlohmann::json wide = nlohmann::json::array();
  for (int i = 0; i < 100'000; ++i) {
    wide.push_back(
        {{"range", {{"start", {{"line", i}}}}}, {"list", {1, {2}, nlohmann::json::object()}}});
  }
  for (nlohmann::json* value : {&deep, &wide}) {
    qor_lsp::tear_down(*value);
    EXPECT_TRUE(value->is_null());
  }
  nlohmann::json scalar = "text";
  qor_lsp::tear_down(scalar);
  EXPECT_TRUE(scalar.is_null());
}

}  // namespace
