#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "source_index/source_token.hpp"

namespace qor_lsp {

enum class ArgumentShape : std::uint8_t { Course, String };

// What the language guide says of one selector function.
struct FunctionEntry {
  zavuro::SelectorFunction function;
  std::string_view signature;  // CLASS(course)
  std::string_view arguments;  // a course
  std::string_view chooses;    // that course
  std::array<ArgumentShape, 3> shapes;
  std::size_t argument_count;
};

const FunctionEntry& function_entry(zavuro::SelectorFunction function);
const std::array<FunctionEntry, zavuro::kSelectorFunctionCount>& function_table();

}  // namespace qor_lsp
