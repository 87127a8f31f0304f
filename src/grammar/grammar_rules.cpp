/*
 * Matches documents of extern declarations, variable assignments and SELECT or LIMIT statements
 * with a parsing expression grammar, one function per rule. Each function hands the engine its
 * rule number, kind and body, often with the set of bytes it can begin with. Rules refer to each
 * other by function, from file down to single tokens, and statements and selectors call each other
 * recursively. A choice keeps the first alternative that matches, so the order of alternatives is
 * part of the grammar. Shortcuts for the untracked parse must accept the same text as the tracked
 * one, which runs afterwards just to explain a failure.
 */
#include "grammar/grammar_rules.hpp"

#include <array>
#include <cstddef>
#include <string_view>

namespace zavuro::grammar {
namespace {

using peg::any_char;
using peg::at_least;
using peg::between;
using peg::byte_in;
using peg::bytes_in;
using peg::ByteSet;
using peg::char_range;
using peg::choice;
using peg::end_of_input;
using peg::Engine;
using peg::exactly;
using peg::Kind;
using peg::nested_rule;
using peg::not_;
using peg::opt;
using peg::plus;
using peg::rule;
using peg::seq;
using peg::star;
using peg::start_of_input;
using peg::string_text;

// Every rule, in rule-number order, so that definitions can refer to each other.
bool EOI(Engine& e);
bool WHITESPACE(Engine& e);
bool COMMENT(Engine& e);
bool var_start(Engine& e);
bool var_continue(Engine& e);
bool variable(Engine& e);
bool select(Engine& e);
bool limit(Engine& e);
bool from(Engine& e);
bool quantity_single(Engine& e);
bool quantity_many(Engine& e);
bool quantity(Engine& e);
bool class_(Engine& e);
bool placement(Engine& e);
bool tag(Engine& e);
bool range(Engine& e);
bool tag_dept(Engine& e);
bool dist(Engine& e);
bool dist_dept(Engine& e);
bool range_dist(Engine& e);
bool range_tag(Engine& e);
bool bad_query(Engine& e);
bool query_name(Engine& e);
bool string(Engine& e);
bool department_id_char(Engine& e);
bool bad_department_id(Engine& e);
bool department_id(Engine& e);
bool class_id(Engine& e);
bool class_argument(Engine& e);
bool query_argument(Engine& e);
bool lpar(Engine& e);
bool rpar(Engine& e);
bool XYZ(Engine& e);
bool selector_list(Engine& e);
bool selector_single(Engine& e);
bool selector(Engine& e);
bool semicolon(Engine& e);
bool statement(Engine& e);
bool sep(Engine& e);
bool description(Engine& e);
bool priority(Engine& e);
bool special_statement(Engine& e);
bool var_value(Engine& e);
bool var_assign(Engine& e);
bool extern_keyword(Engine& e);
bool extern_decl(Engine& e);
bool file(Engine& e);

// [a-z] / [A-Z]
constexpr auto ascii_letter = choice(char_range('a', 'z'), char_range('A', 'Z'));

// The bytes of var_start and var_continue, which the token rules scan as runs.
constexpr ByteSet kVarStart("a-zA-Z_");
constexpr ByteSet kVarContinue("a-zA-Z0-9_");
constexpr ByteSet kDigits("0-9");

// The bytes with which each rule that yields a node can begin. A rule whose
// next byte is not in its set fails at once; the first, untracked attempt at
// a parse does not enter it at all (see Engine::invoke_if_starts).
constexpr ByteSet kStartsVariable("$");
constexpr ByteSet kStartsQuery("SL");
// Shared by select, limit, statement and special_statement. A byte in a set promises no match: at
// "LIMIT", select passes this test and then fails on its literal.
constexpr ByteSet kStartsFrom("F");
constexpr ByteSet kStartsQuantity("0-9$");
// Both cases pass here, but the literals are stricter: "Class" gets through this set and then
// matches neither spelling.
constexpr ByteSet kStartsClass("Cc");
constexpr ByteSet kStartsPlacement("Pp");
constexpr ByteSet kStartsTag("Tt");
constexpr ByteSet kStartsRange("Rr");
constexpr ByteSet kStartsDist("Dd");
constexpr ByteSet kStartsString("\"");
constexpr ByteSet kStartsLetter("a-zA-Z");
constexpr ByteSet kStartsDepartment("A-Z&");
constexpr ByteSet kStartsClassArgument("a-zA-Z&");
constexpr ByteSet kStartsQueryArgument("\"$a-zA-Z&");
constexpr ByteSet kStartsList("[");
// A union of the first bytes of all alternatives of selector_single: S and L, "$", the bytes of a
// query name, letters and "&". An alternative with a new first byte needs it added here and in
// kStartsSelector, or the rule would fail before trying it.
constexpr ByteSet kStartsSelectorSingle("a-zA-Z0-9_$&");
constexpr ByteSet kStartsSelector("a-zA-Z0-9_$&[");
// Holds no "$", in line with var_value, which has no variable alternative: "$a = $b" fails at
// "$b".
constexpr ByteSet kStartsValue("a-zA-Z0-9_&\"[");
constexpr ByteSet kStartsExtern("e");

// ---- Whitespace and comments -------------------------------------------------

bool WHITESPACE(Engine& e) {
  return rule<Rule::WHITESPACE, Kind::silent_atomic>(e, choice(" ", "\t", "\r", "\n"));
}

bool COMMENT(Engine& e) {
  // The line feed is left for WHITESPACE. A comment on the last line needs none, since the
  // repetition also stops when any_char fails at the end of input.
  return rule<Rule::COMMENT, Kind::silent_atomic>(e, seq("//", star(seq(not_("\n"), any_char))));
}

}  // namespace
}  // namespace zavuro::grammar

namespace zavuro::peg {

// WHITESPACE* (COMMENT WHITESPACE*)*: both rules are silent, so the run is
// scanned directly.
void implicit_skip(Engine& e) {
  // Sequences and repetitions call this between elements without looking at the mode, so this test
  // decides whether blanks and comments may stand there.
  if (e.spaced()) {
    e.skip_blanks_and_comments();
  }
}

}  // namespace zavuro::peg

namespace zavuro::grammar {
namespace {

// ---- Tokens ------------------------------------------------------------------

bool var_start(Engine& e) {
  return rule<Rule::var_start, Kind::silent>(
      e, choice(char_range('a', 'z'), char_range('A', 'Z'), "_"));
}

bool var_continue(Engine& e) {
  return rule<Rule::var_continue, Kind::silent>(
      e, choice(char_range('a', 'z'), char_range('A', 'Z'), char_range('0', '9'), "_"));
}

// The first byte after "$" comes from the narrower set, so "$a2" matches whole while "$2a" fails
// at the 2.
bool variable(Engine& e) {
  // "$" var_start var_continue*
  return rule<Rule::variable, Kind::atomic>(
      e, kStartsVariable, seq("$", byte_in(kVarStart), bytes_in<0>(kVarContinue)));
}

bool select(Engine& e) {
  // Asks for no word boundary: in "SELECT2" the keyword matches and the 2 is left for quantity.
  return rule<Rule::select, Kind::normal>(e, kStartsQuery, "SELECT");
}

bool limit(Engine& e) {
  return rule<Rule::limit, Kind::normal>(e, kStartsQuery, "LIMIT");
}

bool from(Engine& e) {
  return rule<Rule::from, Kind::normal>(e, kStartsFrom, "FROM");
}

bool quantity_single(Engine& e) {
  return rule<Rule::quantity_single, Kind::atomic>(e, kDigits, bytes_in<1>(kDigits));
}

bool quantity_many(Engine& e) {
  // The two numbers are not compared, so "5-2" matches just as "2-5" does.
  return rule<Rule::quantity_many, Kind::compound>(e, kDigits,
                                                   seq(quantity_single, "-", quantity_single));
}

// The keywords of query_name, each in its two spellings.
struct Keyword {
  const char* upper;
  const char* lower;
};
constexpr Keyword kClassWords{"CLASS", "class"};
constexpr Keyword kPlacementWords{"PLACEMENT", "placement"};
constexpr Keyword kTagWords{"TAG", "tag"};
constexpr Keyword kRangeWords{"RANGE", "range"};
constexpr Keyword kTagDeptWords{"TAG_DEPT", "tag_dept"};
constexpr Keyword kDistWords{"DIST", "dist"};
constexpr Keyword kDistDeptWords{"DIST_DEPT", "dist_dept"};
constexpr Keyword kRangeDistWords{"RANGE_DIST", "range_dist"};
constexpr Keyword kRangeTagWords{"RANGE_TAG", "range_tag"};

constexpr auto spellings(const Keyword& keyword) {
  return choice(keyword.upper, keyword.lower);
}

bool class_(Engine& e) {
  return rule<Rule::class_, Kind::atomic>(e, kStartsClass, spellings(kClassWords));
}

bool placement(Engine& e) {
  return rule<Rule::placement, Kind::atomic>(e, kStartsPlacement, spellings(kPlacementWords));
}

bool tag(Engine& e) {
  // Alone, this also matches the first three letters of "TAG_DEPT". Ruling that out is the work of
  // QueryNameBody, as it is for dist and range.
  return rule<Rule::tag, Kind::atomic>(e, kStartsTag, spellings(kTagWords));
}

bool range(Engine& e) {
  return rule<Rule::range, Kind::atomic>(e, kStartsRange, spellings(kRangeWords));
}

bool tag_dept(Engine& e) {
  return rule<Rule::tag_dept, Kind::atomic>(e, kStartsTag, spellings(kTagDeptWords));
}

bool dist(Engine& e) {
  return rule<Rule::dist, Kind::atomic>(e, kStartsDist, spellings(kDistWords));
}

bool dist_dept(Engine& e) {
  return rule<Rule::dist_dept, Kind::atomic>(e, kStartsDist, spellings(kDistDeptWords));
}

bool range_dist(Engine& e) {
  return rule<Rule::range_dist, Kind::atomic>(e, kStartsRange, spellings(kRangeDistWords));
}

bool range_tag(Engine& e) {
  return rule<Rule::range_tag, Kind::atomic>(e, kStartsRange, spellings(kRangeTagWords));
}

// Lets an unknown name parse as a node instead of failing the document. It matches each keyword
// too, so query_name may try it only after the others.
bool bad_query(Engine& e) {
  return rule<Rule::bad_query, Kind::atomic>(e, kVarContinue, bytes_in<1>(kVarContinue));
}

// The keyword rules, by the word each one matches.
struct KeywordRule {
  const Keyword* keyword;
  peg::RuleFunction rule;
};
// Words are compared whole, so the order of entries does not affect the result here. Each entry
// must pair a rule with the same Keyword that the rule spells, because the rule then consumes the
// word that was found.
constexpr std::array<KeywordRule, 9> kKeywordRules = {{
    {&kClassWords, class_},
    {&kPlacementWords, placement},
    {&kTagDeptWords, tag_dept},
    {&kTagWords, tag},
    {&kDistDeptWords, dist_dept},
    {&kDistWords, dist},
    {&kRangeDistWords, range_dist},
    {&kRangeTagWords, range_tag},
    {&kRangeWords, range},
}};

// Keywords that prefix a longer keyword are tried after it. So a keyword
// matches exactly when the whole run of var_continue bytes is one of its
// spellings, and anything else is a bad_query: without failure tracking, only
// that one rule is entered.
struct QueryNameBody {
  ZAVURO_PEG_INLINE bool operator()(Engine& e) const {
    // A tracked parse has to enter the alternatives one by one so that their failures can be
    // recorded. Here order counts: were tag tried before tag_dept, "TAG_DEPT" would match as
    // "TAG", the lookahead would fail on "_", and the choice would fall through to bad_query.
    if (e.tracking()) {
      return choice(seq(choice(class_, placement, tag_dept, tag, dist_dept, dist, range_dist,
                               range_tag, range),
                        not_(var_continue)),
                    bad_query)(e);
    }
    // Equality with the whole run does the job of the lookahead above. "class" equals an entry and
    // goes to class_, while "classes" equals none and goes to bad_query, which takes all seven
    // letters.
    const std::string_view word = e.run_ahead(kVarContinue);
    for (const KeywordRule& entry : kKeywordRules) {
      if (word == entry.keyword->upper || word == entry.keyword->lower) {
        return entry.rule(e);
      }
    }
    return bad_query(e);
  }
};

bool query_name(Engine& e) {
  return rule<Rule::query_name, Kind::compound>(e, kVarContinue, QueryNameBody{});
}

// In "a""b" the doubled quote counts as text and the last quote closes the string. The text part
// cannot fail, so an unclosed string fails at the closing quote, where a line break or the end of
// input stands instead.
bool string(Engine& e) {
  // "\"" ("\"\"" / !("\"" / "\r" / "\n") .)* "\""
  return rule<Rule::string, Kind::atomic>(e, kStartsString, seq("\"", string_text, "\""));
}

bool department_id_char(Engine& e) {
  return rule<Rule::department_id_char, Kind::silent>(e, choice(char_range('A', 'Z'), "&"));
}

bool bad_department_id(Engine& e) {
  // The long form must come first. With the short one first, "MATHS" would match as "MA", and
  // class_id would then fail on the "T" with no way back into this choice.
  return rule<Rule::bad_department_id, Kind::normal>(
      e, kStartsLetter, choice(at_least<5>(ascii_letter), between<1, 2>(ascii_letter)));
}

bool department_id(Engine& e) {
  return rule<Rule::department_id, Kind::normal>(e, kStartsDepartment,
                                                 between<3, 4>(department_id_char));
}

bool class_id(Engine& e) {
  // Takes exactly four digits: of "12345" it matches "1234" and leaves the 5 for whatever rule
  // comes next to reject.
  return rule<Rule::class_id, Kind::compound>(e, kDigits,
                                              seq(exactly<4>(char_range('0', '9')), opt("L")));
}

bool class_argument(Engine& e) {
  // For "MATHS 1010", department_id takes "MATH", class_id fails on "S", and the sequence is
  // undone. The second alternative then takes "MATHS", the space and "1010". Since star(" ") may
  // match nothing, "MATH1010" is accepted as well.
  return rule<Rule::class_argument, Kind::compound>(
      e, kStartsClassArgument,
      choice(seq(department_id, star(" "), class_id), seq(bad_department_id, star(" "), class_id)));
}

bool lpar(Engine& e) {
  return rule<Rule::lpar, Kind::silent>(e, "(");
}

bool rpar(Engine& e) {
  return rule<Rule::rpar, Kind::silent>(e, ")");
}

bool semicolon(Engine& e) {
  return rule<Rule::semicolon, Kind::silent>(e, ";");
}

bool sep(Engine& e) {
  return rule<Rule::sep, Kind::silent>(e, ":");
}

bool extern_keyword(Engine& e) {
  return rule<Rule::extern_keyword, Kind::silent>(e, "extern");
}

// ---- Statements, selectors and documents ------------------------------------

bool EOI(Engine& e) {
  return rule<Rule::EOI, Kind::normal>(e, end_of_input);
}

bool quantity(Engine& e) {
  // The range has to be tried before the single number. Otherwise "2-3" would match as 2, and
  // statement would find "-3" where it needs FROM.
  return rule<Rule::quantity, Kind::normal>(e, kStartsQuantity,
                                            choice(quantity_many, quantity_single, variable));
}

bool query_argument(Engine& e) {
  return rule<Rule::query_argument, Kind::normal>(e, kStartsQueryArgument,
                                                  choice(string, variable, class_argument));
}

bool XYZ(Engine& e) {
  // At least one argument is required. After a trailing comma the repetition is undone back to
  // before the comma, so rpar meets "," and the rule fails.
  return rule<Rule::XYZ, Kind::normal>(
      e, kVarContinue, seq(query_name, lpar, query_argument, star(seq(",", query_argument)), rpar));
}

bool selector_list(Engine& e) {
  // Elements are selector_single, so "[]" fails and a list can hold another list only by way of a
  // statement. Like statement, it goes through nested_rule, which ties it to the nesting limit.
  return nested_rule<Rule::selector_list, Kind::normal>(
      e, kStartsList, seq("[", selector_single, star(seq(",", selector_single)), "]"));
}

bool selector_single(Engine& e) {
  // A name may begin both a query and a class. For "MATH 1010", XYZ first reads "MATH" as a
  // bad_query, finds no "(", and is undone with its nodes before class_argument matches.
  return rule<Rule::selector_single, Kind::normal>(
      e, kStartsSelectorSingle, choice(statement, variable, XYZ, class_argument));
}

bool selector(Engine& e) {
  return rule<Rule::selector, Kind::normal>(e, kStartsSelector,
                                            choice(selector_list, selector_single));
}

bool statement(Engine& e) {
  // Every recursive path in the grammar comes back through this rule, as in "SELECT 1 FROM SELECT
  // 2 FROM $a", where the inner statement is the selector of the outer one. Going through
  // nested_rule is therefore what bounds the recursion.
  return nested_rule<Rule::statement, Kind::non_atomic>(
      e, kStartsQuery, seq(choice(select, limit), quantity, from, selector));
}

bool description(Engine& e) {
  // Being silent, description and priority add no node of their own. In ": $d : $p" both leave a
  // variable directly under special_statement, and only their order tells them apart.
  return rule<Rule::description, Kind::silent>(e, seq(sep, choice(string, variable)));
}

bool priority(Engine& e) {
  return rule<Rule::priority, Kind::silent>(e, seq(sep, choice(quantity_single, variable)));
}

bool special_statement(Engine& e) {
  return rule<Rule::special_statement, Kind::normal>(e, kStartsQuery,
                                                     seq(statement, description, opt(priority)));
}

bool var_value(Engine& e) {
  // XYZ accepts digits at its start, so for "2-3" it reads "2" as a name, fails for want of "(",
  // and is undone. quantity_many then takes the range, and must stand before quantity_single,
  // which would stop after the 2.
  return rule<Rule::var_value, Kind::normal>(
      e, kStartsValue,
      choice(selector_list, XYZ, quantity_many, quantity_single, string, class_argument));
}

bool var_assign(Engine& e) {
  return rule<Rule::var_assign, Kind::normal>(e, kStartsVariable, seq(variable, "=", var_value));
}

bool extern_decl(Engine& e) {
  return rule<Rule::extern_decl, Kind::normal>(e, kStartsExtern, seq(extern_keyword, variable));
}

bool file(Engine& e) {
  // Both repetitions may be empty, so an empty document matches. An extern after the first
  // assignment or statement fits neither: the second repetition ends before it and EOI fails. The
  // same happens at a malformed item, which is why EOI is needed to turn a partial match into a
  // failure.
  return rule<Rule::file, Kind::normal>(
      e, seq(start_of_input, star(seq(extern_decl, semicolon)),
             star(seq(choice(var_assign, special_statement), semicolon)), EOI));
}

// Indexed by the numeric value of Rule, so the entries must follow the order of that enum. The
// compiler rejects surplus entries but not missing ones: a short list would compile, with null
// pointers at its end and later rules shifted.
constexpr std::array<peg::RuleFunction, kRuleCount> kRuleFunctions = {
    EOI,
    WHITESPACE,
    COMMENT,
    var_start,
    var_continue,
    variable,
    select,
    limit,
    from,
    quantity_single,
    quantity_many,
    quantity,
    class_,
    placement,
    tag,
    range,
    tag_dept,
    dist,
    dist_dept,
    range_dist,
    range_tag,
    bad_query,
    query_name,
    string,
    department_id_char,
    bad_department_id,
    department_id,
    class_id,
    class_argument,
    query_argument,
    lpar,
    rpar,
    XYZ,
    selector_list,
    selector_single,
    selector,
    semicolon,
    statement,
    sep,
    description,
    priority,
    special_statement,
    var_value,
    var_assign,
    extern_keyword,
    extern_decl,
    file,
};

}  // namespace

// The way in from outside the unnamed namespace: parse_here fetches its entry rule here and calls
// the function on an engine.
peg::RuleFunction rule_function(Rule entry) {
  return kRuleFunctions[static_cast<std::size_t>(entry)];
}

}  // namespace zavuro::grammar
