#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/internal_fault.hpp"
#include "base/suggestions.hpp"
#include "parser/builders.hpp"
#include "parser/child_cursor.hpp"
#include "parser/class_argument.hpp"
#include "parser/token_conversions.hpp"
#include "parser/tree_invariants.hpp"
#include "parser/variable_lookup.hpp"

namespace zavuro {
namespace {

// The evaluated arguments of one call, each kept as what it is, a text or a
// class, so that it is moved once, from where it is made into its selector.
// No function takes more than three, so only the first three are kept; the
// count goes on, so that a longer call does not fit.
class Arguments {
 public:
  // Has to be at least the length of the longest shape in kFunctions, such as "CCT", because `fit`
  // reads that many letters of shape_.
  static constexpr std::size_t kKept = 3;

  void push_text(Text&& text) {
    if (count_ < kKept) {
      text_bytes_ += text.size();
      texts_[count_] = std::move(text);
      shape_[count_] = 'T';
    }
    ++count_;
  }
  void push_class(Class&& course) {
    if (count_ < kKept) {
      classes_[count_] = std::move(course);
      shape_[count_] = 'C';
    }
    ++count_;
  }
  // 'C' for each class, 'T' for each text, in order.
  bool fit(std::string_view shape) const {
    return count_ == shape.size() && std::string_view(shape_.data(), count_) == shape;
  }
  Text take_text(std::size_t index) { return std::move(texts_.at(index)); }
  Class take_class(std::size_t index) { return std::move(classes_.at(index)); }
  // The bytes of the texts kept: those of the selector made from them.
  std::size_t text_bytes() const { return text_bytes_; }

 private:
  std::array<Text, kKept> texts_;
  std::array<Class, kKept> classes_;
  std::array<char, kKept> shape_{};
  std::size_t count_ = 0;
  std::size_t text_bytes_ = 0;
};

// The shape a function's arguments must have: 'C' for a class, 'T' for a text.
struct FunctionRow {
  Rule keyword;
  std::string_view shape;
  std::string_view message;
  // Sets `selector`, which holds a class, to the function's selector.
  void (*make)(Arguments& arguments, Selector& selector);
};

constexpr std::array<FunctionRow, 9> kFunctions = {{
    {Rule::class_, "C",
     "CLASS function must take one <CLASS> argument of the form `DEPARTMENT_ID CLASS_ID`",
     [](Arguments& a, Selector& s) { s.value.emplace<Class>(a.take_class(0)); }},
    {Rule::placement, "T",
     "PLACEMENT function must take one <STRING> argument of the form `\"abcXYZ123\"`",
     [](Arguments& a, Selector& s) { s.value.emplace<Placement>(a.take_text(0)); }},
    {Rule::tag, "T", "TAG function must take one <STRING> argument of the form `\"abcXYZ123\"`",
     [](Arguments& a, Selector& s) { s.value.emplace<Tag>(a.take_text(0)); }},
    {Rule::range, "CC",
     "RANGE function must take two <CLASS>, <CLASS> arguments of the form "
     "`DEPARTMENT_ID CLASS_ID`",
     [](Arguments& a, Selector& s) { s.value.emplace<Range>(a.take_class(0), a.take_class(1)); }},
    {Rule::tag_dept, "TT",
     "TAG_DEPT function must take two <STRING>, <STRING> arguments of the form `\"QZ TAG\"`, "
     "`\"Zorv Major Code\"`",
     [](Arguments& a, Selector& s) { s.value.emplace<TagCode>(a.take_text(0), a.take_text(1)); }},
    {Rule::dist, "T", "DIST function must take one <STRING> argument of the form `\"abcXYZ123\"`",
     [](Arguments& a, Selector& s) { s.value.emplace<Dist>(a.take_text(0)); }},
    {Rule::dist_dept, "TT",
     "DIST_DEPT function must take two <STRING>, <STRING> arguments of the form `\"QZ dist\"`, "
     "`\"Zorv Major Code\"`",
     [](Arguments& a, Selector& s) { s.value.emplace<DistCode>(a.take_text(0), a.take_text(1)); }},
    {Rule::range_dist, "CCT",
     "RANGE_DIST function must take three <CLASS>, <CLASS>, <STRING> arguments",
     [](Arguments& a, Selector& s) {
       s.value.emplace<RangeDist>(a.take_class(0), a.take_class(1), a.take_text(2));
     }},
    {Rule::range_tag, "CCT",
     "RANGE_TAG function must take three <CLASS>, <CLASS>, <STRING> arguments",
     [](Arguments& a, Selector& s) {
       s.value.emplace<RangeTag>(a.take_class(0), a.take_class(1), a.take_text(2));
     }},
}};

// A keyword without a row means that grammar and table disagree, so it throws. A misspelled name
// does not come here, as the caller handles bad_query first.
const FunctionRow& function_row(Rule keyword) {
  for (const FunctionRow& row : kFunctions) {
    if (row.keyword == keyword) {
      return row;
    }
  }
  throw InternalFault("query_name holds " + std::string(rule_name(keyword)) +
                      ", which names no selector function");
}

using Added = std::expected<void, QORError>;

Added add_variable_argument(const ParseNode& variable, const BuildContext& context,
                            Arguments& arguments) {
  auto found = lookup_variable(context.variables, variable);
  if (!found) {
    return std::unexpected(std::move(found.error()));
  }
  const VarValue& value = (*found)->value;
  if (const auto* text = std::get_if<Text>(&value.value)) {
    if (auto spent = context.budget.spend(variable, text->size()); !spent) {
      return std::unexpected(std::move(spent.error()));
    }
    arguments.push_text(Text(*text));
    return {};
  }
  if (const auto* course = std::get_if<Class>(&value.value)) {
    arguments.push_class(Class(*course));
    return {};
  }
  return std::unexpected(wrong_kind_error(variable, "string or class argument", value));
}

Added add_argument(const ParseNode& query_argument, const BuildContext& context,
                   Arguments& arguments) {
  require_rule(query_argument, Rule::query_argument);
  ParseNode inner = require_child(ChildCursor(query_argument).next(), query_argument);
  switch (inner.rule()) {
    case Rule::string:
      arguments.push_text(build_text_literal(inner));
      return {};
    case Rule::class_argument: {
      auto built = build_class_argument(inner);
      if (!built) {
        return std::unexpected(std::move(built.error()));
      }
      arguments.push_class(std::move(*built));
      return {};
    }
    case Rule::variable:
      return add_variable_argument(inner, context, arguments);
    default:
      fail_unreachable("should have { string | class_argument | variable }, got ", inner.rule());
  }
}

// Evaluates the call's arguments into `arguments` and checks them against
// the function: the function's row, once the call is known to make a
// selector within the budget.
std::expected<const FunctionRow*, QORError> check_call(const ParseNode& xyz,
                                                       const BuildContext& context,
                                                       Arguments& arguments) {
  require_rule(xyz, Rule::XYZ);
  ChildCursor children(xyz);
  std::optional<ParseNode> name = children.next();
  if (!name) {
    return std::unexpected(make_plain_error("XYZ should have query_name"));
  }
  require_rule(*name, Rule::query_name);
  ParseNode keyword = require_child(ChildCursor(*name).next(), *name);

  // Every argument is evaluated before the name is looked at, so an argument's
  // own error wins over a bad name or a wrong argument count.
  while (std::optional<ParseNode> argument_node = children.next()) {
    if (auto added = add_argument(*argument_node, context, arguments); !added) {
      return std::unexpected(std::move(added.error()));
    }
  }

  if (keyword.rule() == Rule::bad_query) {
    return std::unexpected(
        make_located_error(*name, "not a valid query (Did you mean: " +
                                      std::string(suggest_query_name(keyword.text())) + ")"));
  }
  const FunctionRow& row = function_row(keyword.rule());
  if (!arguments.fit(row.shape)) {
    return std::unexpected(make_located_error(xyz, std::string(row.message)));
  }
  if (auto spent = context.budget.spend(xyz, context.selector_cost()); !spent) {
    return std::unexpected(std::move(spent.error()));
  }
  return &row;
}

}  // namespace

std::expected<Selector, QORError> build_function_selector(const ParseNode& xyz,
                                                          const BuildContext& context) {
  Arguments arguments;
  auto row = check_call(xyz, context, arguments);
  if (!row) {
    return std::unexpected(std::move(row.error()));
  }
  Selector selector;
  (*row)->make(arguments, selector);
  return selector;
}

std::expected<std::size_t, QORError> append_function_selector(const ParseNode& xyz,
                                                              const BuildContext& context,
                                                              std::vector<Selector>& into) {
  Arguments arguments;
  auto row = check_call(xyz, context, arguments);
  if (!row) {
    return std::unexpected(std::move(row.error()));
  }
  (*row)->make(arguments, into.emplace_back());
  return arguments.text_bytes();
}

}  // namespace zavuro
