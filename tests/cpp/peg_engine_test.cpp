#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/peg_combinators.hpp"
#include "grammar/peg_engine.hpp"
#include "grammar_test_support.hpp"

// The engine's evaluation rules checked on small expressions of its own, in
// particular the forms the grammar only uses where nothing is skipped (x+,
// x{n}, x{m,n}, x{n,} in spaced mode) and mode combinations it never reaches.
// Rule identifiers are borrowed from the grammar only to name nodes.

namespace zavuro {
namespace {

using namespace zavuro::peg;

// What `body`, wrapped in a normal rule invoked in spaced mode, consumed from
// the start of `input`; nothing when it failed.
template <class Body>
std::optional<std::string> consumed(std::string_view input, Body body) {
  Engine engine(input);
  if (!rule<Rule::file, Kind::normal>(engine, body)) {
    return std::nullopt;
  }
  const ParseTree tree = std::move(engine).take_tree();
  const NodeRecord first = tree.record(0);
  return std::string(input.substr(first.start, first.end - first.start));
}

// The failure record after evaluating `expression` (not wrapped in a rule).
template <class Expression>
ParseFailure failure_of(std::string_view input, Expression expression) {
  Engine engine(input);
  expression(engine);
  return engine.failure();
}

template <Rule R, Kind K = Kind::normal, class Body>
auto as_rule(Body body) {
  return [body](Engine& engine) { return rule<R, K>(engine, body); };
}

const auto x_select = as_rule<Rule::select>("x");
const auto y_limit = as_rule<Rule::limit>("y");
const auto q_from = as_rule<Rule::from>("q");

TEST(PegSkipPlacement, SequencesSkipOnlyBetweenElements) {
  EXPECT_EQ(consumed("a // c\n b", seq("a", "b")), "a // c\n b");
  EXPECT_EQ(consumed(" ab", seq("a", "b")), std::nullopt);
  EXPECT_EQ(consumed("a b  ", seq("a", "b")), "a b");
  // An optional last element that does not match keeps the skip before it.
  EXPECT_EQ(consumed("a  c", seq("a", opt("b"))), "a  ");
  EXPECT_EQ(consumed("a  c", seq("a", opt("b"), "c")), "a  c");
}

TEST(PegSkipPlacement, RepetitionsInSpacedMode) {
  struct Case {
    std::string_view name;
    std::string_view input;
    std::optional<std::string> (*run)(std::string_view);
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      // x*: a skip before each later iteration, undone with a failed iteration.
      {"star", "a a  b", [](std::string_view in) { return consumed(in, star("a")); }, "a a"},
      {"star no leading skip", "  a", [](std::string_view in) { return consumed(in, star("a")); },
       ""},
      // x+ is x x*: the skip after the first x stays when no second x follows.
      {"plus one", "a  b", [](std::string_view in) { return consumed(in, plus("a")); }, "a  "},
      {"plus two", "a a b", [](std::string_view in) { return consumed(in, plus("a")); }, "a a"},
      {"plus none", " a", [](std::string_view in) { return consumed(in, plus("a")); },
       std::nullopt},
      // x{n} is a sequence of n copies.
      {"exactly", "a a b", [](std::string_view in) { return consumed(in, exactly<2>("a")); },
       "a a"},
      {"exactly short", "a b", [](std::string_view in) { return consumed(in, exactly<2>("a")); },
       std::nullopt},
      // x{m,n} is m copies of x, then n - m copies of x?, each after a skip.
      {"between min", "a  b", [](std::string_view in) { return consumed(in, between<1, 3>("a")); },
       "a  "},
      {"between some", "a a b",
       [](std::string_view in) { return consumed(in, between<1, 3>("a")); }, "a a "},
      {"between max", "a a a a",
       [](std::string_view in) { return consumed(in, between<1, 3>("a")); }, "a a a"},
      // x{n,} is n copies of x followed by x*.
      {"at least exact", "a a  b",
       [](std::string_view in) { return consumed(in, at_least<2>("a")); }, "a a  "},
      {"at least more", "a a a b",
       [](std::string_view in) { return consumed(in, at_least<2>("a")); }, "a a a"},
      {"at least short", "a b", [](std::string_view in) { return consumed(in, at_least<2>("a")); },
       std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.run(c.input), c.expected) << c.name;
  }
}

TEST(PegSkipPlacement, ModesDecideWhetherToSkip) {
  const auto compound_ab = as_rule<Rule::class_argument, Kind::compound>(seq("a", "b"));
  EXPECT_EQ(consumed("a b", compound_ab), std::nullopt);
  EXPECT_EQ(consumed("ab", compound_ab), "ab");
  EXPECT_EQ(consumed("a a", as_rule<Rule::class_id, Kind::compound>(star("a"))), "a");
  EXPECT_EQ(consumed("a b", as_rule<Rule::variable, Kind::atomic>(seq("a", "b"))), std::nullopt);
  // A non-atomic rule skips again inside a compound one, and the compound
  // mode returns after it.
  const auto spaced_inside = as_rule<Rule::class_argument, Kind::compound>(
      seq("a", as_rule<Rule::statement, Kind::non_atomic>(seq("b", "c")), "d"));
  EXPECT_EQ(consumed("ab cd", spaced_inside), "ab cd");
  EXPECT_EQ(consumed("ab c d", spaced_inside), std::nullopt);
}

TEST(PegNodes, OnlyRulesOutsideAtomicModeYieldNodesAndFailedOnesLeaveNone) {
  Engine engine("a b");
  const auto body = seq(choice(seq(as_rule<Rule::select>("a"), "x"), as_rule<Rule::limit>("a")),
                        as_rule<Rule::variable, Kind::atomic>(as_rule<Rule::from>("b")));
  ASSERT_TRUE((rule<Rule::file, Kind::normal>(engine, body)));
  std::vector<Rule> rules;
  const ParseTree tree = std::move(engine).take_tree();
  for (std::uint32_t index = 0; index < tree.size(); ++index) {
    rules.push_back(tree.record(index).rule);
  }
  EXPECT_EQ(rules, (std::vector<Rule>{Rule::file, Rule::limit, Rule::variable}));
}

TEST(PegFailureTracking, RecordsTheFurthestMostSpecificRules) {
  using enum Rule;
  struct Case {
    std::string_view name;
    ParseFailure (*run)();
    ParseFailure expected;
  };
  const Case cases[] = {
      {"a rule replaces the rules that failed inside it",
       [] { return failure_of("z", as_rule<quantity>(choice(x_select, y_limit))); },
       {0, {quantity}, {}}},
      {"exactly one nested attempt stays in place of the rule",
       [] { return failure_of("z", as_rule<quantity>(x_select)); },
       {0, {select}, {}}},
      {"exactly one more attempt is counted from what was there on entry",
       [] { return failure_of("z", choice(q_from, as_rule<quantity>(x_select))); },
       {0, {select, from}, {}}},
      {"the cut-back keeps what was recorded before the rule was entered",
       [] { return failure_of("z", choice(q_from, as_rule<quantity>(choice(x_select, y_limit)))); },
       {0, {from, quantity}, {}}},
      {"earlier positions leave no trace",
       [] { return failure_of("az", as_rule<quantity>(seq("a", x_select))); },
       {1, {select}, {}}},
      {"a further failure clears the lists",
       [] { return failure_of("az", choice(q_from, seq("a", y_limit))); },
       {1, {limit}, {}}},
      {"sorted by rule number without duplicates",
       [] { return failure_of("z", choice(y_limit, x_select, y_limit)); },
       {0, {select, limit}, {}}},
      {"silent rules and literals are never recorded",
       [] { return failure_of("z", as_rule<semicolon, Kind::silent>(seq("x"))); },
       {0, {}, {}}},
      {"rules invoked in atomic mode are not tracked",
       [] { return failure_of("z", as_rule<variable, Kind::atomic>(choice(x_select, y_limit))); },
       {0, {variable}, {}}},
      // A compound rule sets its mode before it is entered, so it is tracked
      // even when invoked from atomic mode, and replaces its two nested rules.
      {"a compound rule is judged by the mode it sets",
       [] {
         return failure_of("z", as_rule<variable, Kind::atomic>(
                                    as_rule<class_id, Kind::compound>(choice(x_select, y_limit))));
       },
       {0, {class_id}, {}}},
      {"a rule that matches inside a negative lookahead is unexpected",
       [] { return failure_of("x", not_(x_select)); },
       {0, {}, {select}}},
      {"a rule that fails inside a negative lookahead leaves no trace",
       [] { return failure_of("z", not_(x_select)); },
       {0, {}, {}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.run(), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace zavuro
