/*
 * Holds the help texts and argument shapes of the selector functions in one constant table. Lookup
 * uses the enum value as the index, so the order of the rows is part of the contract.
 */
#include "features/function_table.hpp"

namespace qor_lsp {
namespace {

using zavuro::SelectorFunction;
constexpr ArgumentShape kCourse = ArgumentShape::Course;
constexpr ArgumentShape kString = ArgumentShape::String;

// Rows must stand in the order of the SelectorFunction values, because the function field is not
// compared on lookup. Shapes a row leaves out are zero-initialized, which reads as Course: CLASS
// holds three Course shapes but takes one argument. Readers must therefore stop at argument_count.
constexpr std::array<FunctionEntry, zavuro::kSelectorFunctionCount> kTable = {{
    {SelectorFunction::Class, "CLASS(course)", "a course", "that course", {kCourse}, 1},
    {SelectorFunction::Placement,
     "PLACEMENT(\"name\")",
     "a string",
     "a placement (an exam or transfer credit, say)",
     {kString},
     1},
    {SelectorFunction::Tag, "TAG(\"tag\")", "a string", "courses carrying a tag", {kString}, 1},
    {SelectorFunction::TagDept,
     "TAG_DEPT(\"tag\", \"major code\")",
     "two strings",
     "courses carrying a tag, for a major",
     {kString, kString},
     2},
    {SelectorFunction::Dist,
     "DIST(\"designation\")",
     "a string",
     "courses of a distribution designation",
     {kString},
     1},
    {SelectorFunction::DistDept,
     "DIST_DEPT(\"designation\", \"major code\")",
     "two strings",
     "courses of a designation, for a major",
     {kString, kString},
     2},
    {SelectorFunction::Range,
     "RANGE(course, course)",
     "two courses",
     "courses numbered from the first to the second",
     {kCourse, kCourse},
     2},
    {SelectorFunction::RangeDist,
     "RANGE_DIST(course, course, \"designation\")",
     "two courses, a string",
     "courses of the range with a designation",
     {kCourse, kCourse, kString},
     3},
    {SelectorFunction::RangeTag,
     "RANGE_TAG(course, course, \"tag\")",
     "two courses, a string",
     "courses of the range with a tag",
     {kCourse, kCourse, kString},
     3},
}};

}  // namespace

// There is no bounds check, so the value must be one of the enumerators that the table covers.
const FunctionEntry& function_entry(zavuro::SelectorFunction function) {
  return kTable[static_cast<std::size_t>(function)];
}

const std::array<FunctionEntry, zavuro::kSelectorFunctionCount>& function_table() {
  return kTable;
}

}  // namespace qor_lsp
