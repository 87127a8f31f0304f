#include <gtest/gtest.h>

#include <string>

#include "parser/variable_table.hpp"

namespace zavuro {
namespace {

VariableBinding quantity_binding(std::uint16_t number) {
  return VariableBinding{VarValue{Quantity{Single{number}}}, {}, 0};
}

// The number a name is bound to, or 0 when it is unbound.
std::uint16_t bound_number(const VariableTable& table, const std::string& name) {
  const VariableBinding* binding = table.find(name);
  if (binding == nullptr) {
    return 0;
  }
  return std::get<Single>(std::get<Quantity>(binding->value.value).value).value;
}

// Enough names for the table to grow several times and for probe runs to
// form, with forgetting in the middle of runs.
TEST(VariableTable, BindingsSurviveGrowthRebindingAndForgettingOthers) {
  constexpr std::uint16_t kNames = 300;
  VariableTable table;
  const auto name = [](std::uint16_t i) { return "$v" + std::to_string(i); };
  for (std::uint16_t i = 1; i <= kNames; ++i) {
    table.bind(name(i), quantity_binding(i));
  }
  for (std::uint16_t i = 3; i <= kNames; i += 3) {
    table.forget(name(i));
  }
  table.forget("$never");
  for (std::uint16_t i = 2; i <= kNames; i += 3) {
    table.bind(name(i), quantity_binding(static_cast<std::uint16_t>(i + 1000)));
  }
  for (std::uint16_t i = 1; i <= kNames; ++i) {
    const std::uint16_t expected = i % 3 == 0 ? 0 : i % 3 == 2 ? i + 1000 : i;
    EXPECT_EQ(bound_number(table, name(i)), expected) << name(i);
  }
  for (std::uint16_t i = 3; i <= kNames; i += 3) {
    table.bind(name(i), quantity_binding(i));
    EXPECT_EQ(bound_number(table, name(i)), i);
  }
  // New names after forgotten places were taken again: the table grows
  // over bindings of every age.
  for (std::uint16_t i = kNames + 1; i <= 2 * kNames; ++i) {
    table.bind(name(i), quantity_binding(i));
  }
  for (std::uint16_t i = 1; i <= 2 * kNames; ++i) {
    const std::uint16_t expected = i <= kNames && i % 3 == 2 ? i + 1000 : i;
    EXPECT_EQ(bound_number(table, name(i)), expected) << name(i);
  }
}

}  // namespace
}  // namespace zavuro
