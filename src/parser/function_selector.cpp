#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "parser/builders.hpp"
#include "parser/child_cursor.hpp"
#include "parser/class_argument.hpp"
#include "parser/internal_fault.hpp"
#include "parser/suggestions.hpp"
#include "parser/token_conversions.hpp"
#include "parser/tree_invariants.hpp"
#include "parser/variable_lookup.hpp"

namespace zavuro {
namespace {

// One evaluated argument of a function call: a text or a class.
using FunctionArgument = std::variant<std::string, Class>;

// The arguments of one call. No function takes more than three, so only the
// first three are kept; the count goes on, so that a longer call does not fit.
class Arguments {
 public:
  static constexpr std::size_t kKept = 3;

  void push_back(FunctionArgument argument) {
    if (count_ < kKept) {
      kept_[count_] = std::move(argument);
    }
    ++count_;
  }
  std::size_t size() const { return count_; }
  FunctionArgument& operator[](std::size_t index) { return kept_.at(index); }
  const FunctionArgument& operator[](std::size_t index) const { return kept_.at(index); }

 private:
  std::array<FunctionArgument, kKept> kept_;
  std::size_t count_ = 0;
};

// The shape a function's arguments must have: 'C' for a class, 'T' for a text.
struct FunctionRow {
  Rule keyword;
  std::string_view shape;
  std::string_view message;
  Selector (*make)(Arguments& arguments);
};

std::string take_text(Arguments& arguments, std::size_t index) {
  return std::move(std::get<std::string>(arguments[index]));
}
Class take_class(Arguments& arguments, std::size_t index) {
  return std::move(std::get<Class>(arguments[index]));
}

constexpr std::array<FunctionRow, 9> kFunctions = {{
    {Rule::class_, "C",
     "CLASS function must take one <CLASS> argument of the form `DEPARTMENT_ID CLASS_ID`",
     [](Arguments& a) { return Selector{take_class(a, 0)}; }},
    {Rule::placement, "T",
     "PLACEMENT function must take one <STRING> argument of the form `\"abcXYZ123\"`",
     [](Arguments& a) { return Selector{Placement{take_text(a, 0)}}; }},
    {Rule::tag, "T", "TAG function must take one <STRING> argument of the form `\"abcXYZ123\"`",
     [](Arguments& a) { return Selector{Tag{take_text(a, 0)}}; }},
    {Rule::range, "CC",
     "RANGE function must take two <CLASS>, <CLASS> arguments of the form "
     "`DEPARTMENT_ID CLASS_ID`",
     [](Arguments& a) {
       return Selector{Range{take_class(a, 0), take_class(a, 1)}};
     }},
    {Rule::tag_dept, "TT",
     "TAG_DEPT function must take two <STRING>, <STRING> arguments of the form `\"QZ TAG\"`, "
     "`\"Zorv Major Code\"`",
     [](Arguments& a) {
       return Selector{TagCode{take_text(a, 0), take_text(a, 1)}};
     }},
    {Rule::dist, "T", "DIST function must take one <STRING> argument of the form `\"abcXYZ123\"`",
     [](Arguments& a) { return Selector{Dist{take_text(a, 0)}}; }},
    {Rule::dist_dept, "TT",
     "DIST_DEPT function must take two <STRING>, <STRING> arguments of the form `\"QZ dist\"`, "
     "`\"Zorv Major Code\"`",
     [](Arguments& a) {
       return Selector{DistCode{take_text(a, 0), take_text(a, 1)}};
     }},
    {Rule::range_dist, "CCT",
     "RANGE_DIST function must take three <CLASS>, <CLASS>, <STRING> arguments",
     [](Arguments& a) {
       return Selector{RangeDist{take_class(a, 0), take_class(a, 1), take_text(a, 2)}};
     }},
    {Rule::range_tag, "CCT",
     "RANGE_TAG function must take three <CLASS>, <CLASS>, <STRING> arguments",
     [](Arguments& a) {
       return Selector{RangeTag{take_class(a, 0), take_class(a, 1), take_text(a, 2)}};
     }},
}};

const FunctionRow& function_row(Rule keyword) {
  for (const FunctionRow& row : kFunctions) {
    if (row.keyword == keyword) {
      return row;
    }
  }
  throw InternalFault("query_name holds " + std::string(rule_name(keyword)) +
                      ", which names no selector function");
}

bool arguments_fit(const Arguments& arguments, std::string_view shape) {
  if (arguments.size() != shape.size()) {
    return false;
  }
  for (std::size_t i = 0; i < shape.size(); ++i) {
    bool is_class = std::holds_alternative<Class>(arguments[i]);
    if (is_class != (shape[i] == 'C')) {
      return false;
    }
  }
  return true;
}

std::expected<FunctionArgument, QORError> variable_argument(const ParseNode& variable,
                                                            const BuildContext& context) {
  auto found = lookup_variable(context.variables, variable);
  if (!found) {
    return std::unexpected(std::move(found.error()));
  }
  const VarValue& value = (*found)->value;
  if (const auto* text = std::get_if<std::string>(&value.value)) {
    if (auto spent = context.budget.spend(variable, text->size()); !spent) {
      return std::unexpected(std::move(spent.error()));
    }
    return *text;
  }
  if (const auto* course = std::get_if<Class>(&value.value)) {
    return *course;
  }
  return std::unexpected(wrong_kind_error(variable, "string or class argument", value));
}

std::expected<FunctionArgument, QORError> build_argument(const ParseNode& query_argument,
                                                         const BuildContext& context) {
  require_rule(query_argument, Rule::query_argument);
  ParseNode inner = require_child(ChildCursor(query_argument).next(), query_argument);
  switch (inner.rule()) {
    case Rule::string:
      return build_string_literal(inner);
    case Rule::class_argument: {
      auto built = build_class_argument(inner);
      if (!built) {
        return std::unexpected(std::move(built.error()));
      }
      return std::move(*built);
    }
    case Rule::variable:
      return variable_argument(inner, context);
    default:
      fail_unreachable("should have { string | class_argument | variable }, got ", inner.rule());
  }
}

}  // namespace

std::expected<Selector, QORError> build_function_selector(const ParseNode& xyz,
                                                          const BuildContext& context) {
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
  Arguments arguments;
  while (std::optional<ParseNode> argument_node = children.next()) {
    auto argument = build_argument(*argument_node, context);
    if (!argument) {
      return std::unexpected(std::move(argument.error()));
    }
    arguments.push_back(std::move(*argument));
  }

  if (keyword.rule() == Rule::bad_query) {
    return std::unexpected(
        make_located_error(*name, "not a valid query (Did you mean: " +
                                      std::string(suggest_query_name(keyword.text())) + ")"));
  }
  const FunctionRow& row = function_row(keyword.rule());
  if (!arguments_fit(arguments, row.shape)) {
    return std::unexpected(make_located_error(xyz, std::string(row.message)));
  }
  if (auto spent = context.budget.spend(xyz, 1); !spent) {
    return std::unexpected(std::move(spent.error()));
  }
  return row.make(arguments);
}

}  // namespace zavuro
