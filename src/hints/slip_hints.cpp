#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/suggestions.hpp"
#include "hints/department_hint.hpp"
#include "hints/hint.hpp"
#include "hints/plain_words.hpp"
#include "hints/syntax_failure.hpp"
#include "hints/text_scan.hpp"
#include "zorv_departments/departments.hpp"

namespace zavuro {
namespace {

using text_scan::Token;
using Kind = text_scan::Token::Kind;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Repairs tried per kind of slip: each costs a parse.
constexpr std::size_t kMostRepairs = 8;
// Slips are looked for in texts up to this size: a repair costs a parse of
// the text and its tokens, and a document of requirements is far smaller.
constexpr std::size_t kLargestHintedText = std::size_t{4} << 20;

// The failure, the text's tokens, and the first token of the statement the
// failure lies in (just after the last ';' before it).
struct Slip {
  std::string_view text;
  const ParseFailure& failure;
  std::vector<Token> tokens;
  std::size_t statement_token;
  // Where that statement begins: just after the ';' before it. Every
  // statement before it parses, as the grammar never passes a statement that
  // fails; so a repair within it is checked from here, behind a statement
  // that stands for them (none, or an assignment once one of them is more
  // than an extern declaration), at the cost of this statement only.
  std::size_t statement_begin;
  std::string_view statements_before;
};

bool expects_any(const ParseFailure& failure, std::initializer_list<Rule> rules) {
  return std::ranges::any_of(rules, [&](Rule rule) {
    return std::ranges::find(failure.expected, rule) != failure.expected.end();
  });
}

bool is_other(std::string_view text, const Token& token, char c) {
  return token.kind == Kind::Other && text[token.start] == c;
}

// Whether a repair explains the failure: the text with the bytes [start,
// stop) replaced by `replacement` parses from the failing statement's start
// through the end of the statement holding the repair at `repaired_at` (an
// offset of the repaired text: its ';', or the end of the text), which must
// reach the failure.
bool repair_works(const Slip& slip, std::size_t start, std::size_t stop,
                  std::string_view replacement, std::size_t repaired_at) {
  // A repair before the failing statement (none of the hints makes one) is
  // checked on the whole text.
  const bool in_statement = start >= slip.statement_begin;
  const std::size_t begin = in_statement ? slip.statement_begin : 0;
  std::string window(in_statement ? slip.statements_before : std::string_view());
  // From an offset of the repaired text to the same place in the window.
  const std::size_t shift = begin - window.size();
  const std::size_t before = window.size();
  window.reserve(before + slip.text.size() - begin + replacement.size());
  window.append(slip.text.substr(begin, start - begin))
      .append(replacement)
      .append(slip.text.substr(stop));
  std::size_t end = window.size();
  std::size_t cursor = before;
  while (std::optional<Token> token = text_scan::next_token(window, cursor)) {
    if (token->start + shift >= repaired_at && is_other(window, *token, ';')) {
      end = token->end;
      break;
    }
  }
  return end + shift >= slip.failure.position &&
         grammar_accepts(std::string_view(window).substr(0, end));
}

std::optional<Hint> byte_order_mark_hint(const Slip& slip) {
  if (!slip.text.starts_with(kByteOrderMark) || slip.failure.position != 0) {
    return std::nullopt;
  }
  return Hint{
      "the file starts with a UTF-8 byte-order mark, which QOR does not accept: `qor fmt` "
      "removes it, or save the file without one",
      place_at(slip.text, 0)};
}

// A string in the failing statement without its closing quote; closed at the
// end of its line (before a last ';' there), the statement parses.
std::optional<Hint> unterminated_string_hint(const Slip& slip) {
  for (std::size_t i = slip.statement_token; i < slip.tokens.size(); ++i) {
    const Token& token = slip.tokens[i];
    if (token.kind != Kind::OpenString) {
      continue;
    }
    std::size_t close_at = token.end;
    while (close_at > token.start + 1 &&
           (slip.text[close_at - 1] == ' ' || slip.text[close_at - 1] == '\t')) {
      --close_at;
    }
    if (close_at > token.start + 1 && slip.text[close_at - 1] == ';') {
      --close_at;
    }
    if (!repair_works(slip, close_at, close_at, "\"", close_at + 1)) {
      return std::nullopt;
    }
    return Hint{"this string has no closing `\"`: a string ends on the line it starts on",
                place_at(slip.text, token.start)};
  }
  return std::nullopt;
}

std::string upper_case(std::string_view word) {
  std::string upper(word);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return upper;
}

// The word where the failure is, where a keyword may stand, is that keyword
// in the wrong case or misspelt, and with the keyword in its place the
// statement parses.
std::optional<Hint> keyword_hint(const Slip& slip) {
  const auto at_failure = std::ranges::find_if(
      slip.tokens, [&](const Token& token) { return token.start == slip.failure.position; });
  if (at_failure == slip.tokens.end() || at_failure->kind != Kind::Word) {
    return std::nullopt;
  }
  const std::string_view word = at_failure->text(slip.text);

  std::vector<std::string_view> keywords;
  if (expects_any(slip.failure, {Rule::file, Rule::EOI, Rule::statement, Rule::special_statement,
                                 Rule::select, Rule::limit})) {
    keywords.insert(keywords.end(), {"SELECT", "LIMIT"});
  }
  if (expects_any(slip.failure, {Rule::from})) {
    keywords.push_back("FROM");
  }
  if (expects_any(slip.failure, {Rule::file, Rule::extern_decl})) {
    keywords.push_back("extern");
  }
  constexpr double kCloseEnough = 0.8;
  std::optional<std::string_view> best;
  double best_similarity = kCloseEnough;
  for (std::string_view keyword : keywords) {
    const double similarity = jaro_winkler_similarity(upper_case(word), upper_case(keyword));
    if (similarity >= best_similarity) {
      best = keyword;
      best_similarity = similarity;
    }
  }
  if (!best || word == *best ||
      !repair_works(slip, at_failure->start, at_failure->end, *best,
                    at_failure->start + best->size())) {
    return std::nullopt;
  }
  // Appended piece by piece: g++ 12 warns falsely on literal + string here.
  std::string message;
  if (upper_case(word) == upper_case(*best)) {
    if (*best == "extern") {
      message = "write the keyword `extern` in lower case";
    } else {
      message.append("keywords are upper case: write `").append(*best).append("`");
    }
  } else {
    message.append("`").append(word).append("` is not a keyword; did you mean `");
    message.append(*best).append("`?");
  }
  return Hint{std::move(message), place_at(slip.text, at_failure->start)};
}

// `names`, each in backticks, joined by commas and a last "and".
std::string listed(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    list.append(i == 0 ? "" : i + 1 == names.size() ? " and " : ", ");
    list.append("`").append(names[i]).append("`");
  }
  return list;
}

// Every word of the failing statement that `in_capitals` gives a form in
// capitals for (by its token's index), put in capitals at once: when the
// statement then parses, a hint at the first of them, `lead` and the forms
// each named once.
template <typename InCapitals>
std::optional<Hint> capitals_hint(const Slip& slip, InCapitals in_capitals, std::string_view lead) {
  std::vector<std::pair<const Token*, std::string>> words;
  std::vector<std::string> names;
  for (std::size_t i = slip.statement_token;
       i < slip.tokens.size() && !is_other(slip.text, slip.tokens[i], ';'); ++i) {
    std::optional<std::string> capitals = in_capitals(i);
    if (!capitals) {
      continue;
    }
    if (std::ranges::find(names, *capitals) == names.end()) {
      names.push_back(*capitals);
    }
    words.emplace_back(&slip.tokens[i], std::move(*capitals));
  }
  if (words.empty()) {
    return std::nullopt;
  }
  const std::size_t start = words.front().first->start;
  const std::size_t stop = words.back().first->end;
  std::string repaired(slip.text.substr(start, stop - start));
  for (const auto& [word, capitals] : words) {
    repaired.replace(word->start - start, capitals.size(), capitals);
  }
  if (!repair_works(slip, start, stop, repaired, stop)) {
    return std::nullopt;
  }
  return Hint{std::string(lead) + listed(names), place_at(slip.text, start)};
}

// Every keyword of the failing statement in the wrong case at once, as in a
// statement written all in small letters.
std::optional<Hint> keywords_case_hint(const Slip& slip) {
  const auto keyword = [&](std::size_t i) -> std::optional<std::string> {
    const Token& token = slip.tokens[i];
    if (token.kind != Kind::Word) {
      return std::nullopt;
    }
    const std::string capitals = upper_case(token.text(slip.text));
    const bool is_keyword = capitals == "SELECT" || capitals == "LIMIT" || capitals == "FROM";
    if (!is_keyword || capitals == token.text(slip.text)) {
      return std::nullopt;
    }
    return capitals;
  };
  return capitals_hint(slip, keyword, "keywords are upper case: write ");
}

// Every catalog department code not all in capitals before a class number in
// the failing statement (`Math 1210`).
std::optional<Hint> department_case_hint(const Slip& slip) {
  const auto department = [&](std::size_t i) -> std::optional<std::string> {
    const Token& token = slip.tokens[i];
    if (token.kind != Kind::Word || i + 1 == slip.tokens.size() ||
        slip.tokens[i + 1].kind != Kind::Number) {
      return std::nullopt;
    }
    const std::string capitals = upper_case(token.text(slip.text));
    if (capitals == token.text(slip.text) || !is_known_department(capitals)) {
      return std::nullopt;
    }
    return capitals;
  };
  return capitals_hint(slip, department, "department codes are upper case: write ");
}

// A department code followed by a number of other than four digits, in the
// failing statement; with four digits there the statement parses.
std::optional<Hint> class_number_hint(const Slip& slip) {
  std::size_t repairs = 0;
  for (std::size_t i = std::max<std::size_t>(slip.statement_token, 1);
       i < slip.tokens.size() && repairs < kMostRepairs; ++i) {
    const Token& number = slip.tokens[i];
    const Token& department = slip.tokens[i - 1];
    const std::size_t digits = number.end - number.start;
    if (number.kind != Kind::Number || digits == 4 ||
        !(department.kind == Kind::Word || is_other(slip.text, department, '&'))) {
      continue;
    }
    const std::string_view code = department.text(slip.text);
    if (code == "SELECT" || code == "LIMIT") {
      continue;
    }
    ++repairs;
    if (repair_works(slip, number.start, number.end, "1234", number.start + 4)) {
      return Hint{"a class number has exactly four digits, such as MATH 1234; this one has " +
                      std::to_string(digits),
                  place_at(slip.text, number.start)};
    }
  }
  return std::nullopt;
}

// Whether a statement may start at token `i`: SELECT, LIMIT, an assignment
// or an extern declaration.
bool starts_statement(const Slip& slip, std::size_t i) {
  const Token& token = slip.tokens[i];
  const std::string_view text = token.text(slip.text);
  if (token.kind == Kind::Word) {
    return text == "SELECT" || text == "LIMIT" || text == "extern";
  }
  return token.kind == Kind::Variable && i + 1 < slip.tokens.size() &&
         is_other(slip.text, slip.tokens[i + 1], '=');
}

// A statement without its ';' before the next statement or the end of the
// text: with a ';' after its last token, it parses, and the failure lies
// within it. Points just after that token.
std::optional<Hint> missing_semicolon_hint(const Slip& slip) {
  std::size_t repairs = 0;
  for (std::size_t i = slip.statement_token + 1; i <= slip.tokens.size() && repairs < kMostRepairs;
       ++i) {
    const Token& previous = slip.tokens[i - 1];
    if (is_other(slip.text, previous, ';') ||
        (i < slip.tokens.size() && !starts_statement(slip, i))) {
      continue;
    }
    if (previous.kind == Kind::Word && previous.text(slip.text) == "FROM") {
      continue;  // a nested statement
    }
    ++repairs;
    if (repair_works(slip, previous.end, previous.end, ";", previous.end)) {
      return Hint{"a statement ends with `;`: add one here", place_at(slip.text, previous.end)};
    }
  }
  return std::nullopt;
}

std::size_t statement_token(std::string_view text, const std::vector<Token>& tokens,
                            std::size_t position) {
  std::size_t first = 0;
  for (std::size_t i = 0; i < tokens.size() && tokens[i].start < position; ++i) {
    if (is_other(text, tokens[i], ';')) {
      first = i + 1;
    }
  }
  return first;
}

// What stands for the statements before token `first`: nothing while they
// are all extern declarations (more may follow), else an assignment (none
// may follow).
std::string_view statements_before(std::string_view text, const std::vector<Token>& tokens,
                                   std::size_t first) {
  bool at_start = true;
  for (std::size_t i = 0; i < first; ++i) {
    if (at_start && !(tokens[i].kind == Kind::Word && tokens[i].text(text) == "extern")) {
      return "$a=1;";
    }
    at_start = is_other(text, tokens[i], ';');
  }
  return "";
}

// The hint for `error` once its syntax failure, if any, is known.
std::optional<Hint> hint_with_failure(std::string_view text, const QORError& error,
                                      const std::optional<ParseFailure>& failure) {
  if (std::optional<TextPlace> number = too_large_number_place(text, error)) {
    return Hint{"numbers in QOR go up to 65535", number};
  }
  if (std::optional<Hint> department = department_shape_hint(text, error)) {
    return department;
  }
  if (text.size() > kLargestHintedText || !failure) {
    return std::nullopt;
  }
  Slip slip{text, *failure, text_scan::tokens(text), 0, 0, {}};
  slip.statement_token = statement_token(text, slip.tokens, failure->position);
  if (slip.statement_token > 0) {
    slip.statement_begin = slip.tokens[slip.statement_token - 1].end;
    slip.statements_before = statements_before(text, slip.tokens, slip.statement_token);
  }
  for (auto* slip_hint :
       {byte_order_mark_hint, unterminated_string_hint, keyword_hint, class_number_hint,
        missing_semicolon_hint, keywords_case_hint, department_case_hint}) {
    if (std::optional<Hint> hint = slip_hint(slip)) {
      return hint;
    }
  }
  return std::nullopt;
}

std::optional<std::string> expected_with_failure(const std::optional<ParseFailure>& failure) {
  if (!failure || failure->expected.empty()) {
    return std::nullopt;
  }
  return expected_in_plain_words(failure->expected);
}

// Slips are looked for only in texts of a size that hints serve, so the text
// is parsed for them only then, or when it is a syntax error's.
std::optional<ParseFailure> failure_for_hint(std::string_view text, const QORError& error) {
  if (text.size() > kLargestHintedText) {
    return std::nullopt;
  }
  return syntax_failure(text, error);
}

}  // namespace

std::optional<Hint> hint_for(std::string_view text, const QORError& error) {
  return hint_with_failure(text, error, failure_for_hint(text, error));
}

std::optional<std::string> expected_help(std::string_view text, const QORError& error) {
  return expected_with_failure(syntax_failure(text, error));
}

ErrorHelp error_help(std::string_view text, const QORError& error) {
  const std::optional<ParseFailure> failure = syntax_failure(text, error);
  return ErrorHelp{hint_with_failure(text, error, failure), expected_with_failure(failure)};
}

}  // namespace zavuro
