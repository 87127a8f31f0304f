/*
 * Lists what can be written at the cursor, judged from the tokens of the current statement before
 * it. The word being typed is set aside first, so that it is replaced by the chosen item and does
 * not count as context. The remaining tokens are turned into a set of flags, and each flag adds
 * its whole group of items; nothing is filtered by the typed letters. Strings and comments get an
 * empty list.
 */
#include <string>

#include "features/feature_handlers.hpp"
#include "features/feature_support.hpp"
#include "features/function_table.hpp"
#include "source_index/selector_functions.hpp"
#include "zorv_departments/departments.hpp"

namespace qor_lsp {
namespace {

using zavuro::SourceIndex;
using zavuro::SourceKeyword;
using zavuro::SourceToken;
using zavuro::SourceTokenKind;

// The protocol's CompletionItemKind numbers.
constexpr int kFunctionItem = 3;
constexpr int kVariableItem = 6;
constexpr int kModuleItem = 9;
constexpr int kKeywordItem = 14;

constexpr std::size_t kLongestDetail = 60;

// What may be written at the cursor, judged from the tokens before it.
struct Offer {
  bool keywords_of_items = false;  // SELECT, LIMIT, extern
  bool select = false;             // a nested SELECT
  bool from = false;
  bool functions = false;
  bool departments = false;
  bool variables = false;
};

bool is_code(const SourceToken& token) {
  return token.kind != SourceTokenKind::Comment;
}

// The last token before `end` that is not a comment, or kNoIndex.
std::uint32_t previous_code(const SourceIndex& index, std::uint32_t end, std::uint32_t floor) {
  // The end is exclusive and the floor inclusive, so an empty span gives kNoIndex.
  while (end > floor) {
    --end;
    if (is_code(index.tokens[end])) {
      return end;
    }
  }
  return zavuro::kNoIndex;
}

// The innermost bracket open before token `end` in its statement: a "(" of a
// call knows its function and which argument the cursor is at.
struct OpenBracket {
  char bracket = 0;
  std::uint32_t function_token = zavuro::kNoIndex;
  std::size_t argument = 0;
};

// Keeps a stack of open brackets, so a comma counts only for the innermost one. In "f(a, g(b, c),
// " the comma inside g is dropped with its bracket, and f is left at argument 2. A closing bracket
// pops whichever kind is on top, and a stray one is ignored. A result whose bracket is 0 means
// that none is open.
OpenBracket innermost_bracket(const SourceIndex& index, std::uint32_t first, std::uint32_t end) {
  std::vector<OpenBracket> open;
  for (std::uint32_t t = first; t < end; ++t) {
    const SourceToken& token = index.tokens[t];
    if (token.is_punctuation('[')) {
      open.push_back(OpenBracket{'[', zavuro::kNoIndex, 0});
    } else if (token.is_punctuation('(')) {
      // This is whatever code token stands before the bracket, not necessarily a function, so the
      // caller has to check its kind.
      std::uint32_t name = previous_code(index, t, first);
      open.push_back(OpenBracket{'(', name, 0});
    } else if ((token.is_punctuation(']') || token.is_punctuation(')')) && !open.empty()) {
      open.pop_back();
    } else if (token.is_punctuation(',') && !open.empty()) {
      ++open.back().argument;
    }
  }
  return open.empty() ? OpenBracket{} : open.back();
}

Offer offer_at(const SourceIndex& index, std::uint32_t before) {
  Offer offer;
  // With no token before the cursor the 0 is only a placeholder: fresh_statement is then true
  // before any statement is read.
  const std::uint32_t statement = before == 0 ? 0 : index.statement_of_token(before - 1);
  // A cursor right after a ";" starts the next item; one after an item that
  // no ";" closed yet goes on with it.
  const bool fresh_statement = before == 0 || (index.statements[statement].terminated &&
                                               index.statements[statement].end_token <= before);
  // For a fresh statement the span is empty, so no previous token is found and the offer for a new
  // item follows.
  const std::uint32_t first = fresh_statement ? before : index.statements[statement].first_token;
  const std::uint32_t previous = previous_code(index, before, first);
  if (previous == zavuro::kNoIndex) {
    offer.keywords_of_items = true;
    offer.variables = true;
    return offer;
  }
  const SourceToken& token = index.tokens[previous];
  const OpenBracket bracket = innermost_bracket(index, first, before);
  const bool after_separator =
      token.is_punctuation('(') || token.is_punctuation(',') || token.is_punctuation('[');
  if (after_separator && bracket.bracket == '(') {
    offer.variables = true;
    offer.departments = true;
    if (bracket.function_token != zavuro::kNoIndex &&
        index.tokens[bracket.function_token].kind == SourceTokenKind::Function) {
      const FunctionEntry& entry = function_entry(index.tokens[bracket.function_token].function());
      // The count is compared first, so shapes is read only for an argument the function has. With
      // two arguments, a cursor at index 2 is past them and still gets departments.
      offer.departments = bracket.argument >= entry.argument_count ||
                          entry.shapes[bracket.argument] == ArgumentShape::Course;
    }
    return offer;
  }
  // A "(" or "," directly inside a call was handled above, so a separator here belongs to a list
  // or to no bracket. A nested SELECT is offered in all these places except after "=".
  if (after_separator || token.is_keyword(SourceKeyword::From) || token.is_punctuation('=')) {
    offer.select = !token.is_punctuation('=');
    offer.functions = true;
    offer.departments = true;
    offer.variables = true;
    return offer;
  }
  // A number or a description comes next, and a variable is the only named thing that can stand
  // for it.
  if (token.is_keyword(SourceKeyword::Select) || token.is_keyword(SourceKeyword::Limit) ||
      token.is_punctuation(':')) {
    offer.variables = true;
    return offer;
  }
  if (token.kind == SourceTokenKind::Number || token.kind == SourceTokenKind::Variable) {
    std::uint32_t back = previous_code(index, previous, first);
    if (back != zavuro::kNoIndex && index.tokens[back].is_punctuation('-')) {
      back = previous_code(index, previous_code(index, back, first), first);
    }
    // In "SELECT 2 " the token before the number is SELECT, so only FROM can follow.
    if (back != zavuro::kNoIndex && (index.tokens[back].is_keyword(SourceKeyword::Select) ||
                                     index.tokens[back].is_keyword(SourceKeyword::Limit))) {
      offer.from = true;
      return offer;
    }
  }
  // Anywhere else (a broken item, say) every name may help.
  offer.keywords_of_items = true;
  offer.select = true;
  offer.from = true;
  offer.functions = true;
  offer.variables = true;
  return offer;
}

// Builds the items in one of two forms: with a range, each item is an edit that replaces the typed
// word; without one, its label is inserted at the cursor. The range is borrowed and must outlive
// this object.
class Items {
 public:
  explicit Items(const nlohmann::json* replace) : replace_(replace) {}

  void add(std::string_view label, int kind, std::string detail) {
    nlohmann::json item{{"label", label}, {"kind", kind}, {"detail", std::move(detail)}};
    if (replace_ != nullptr) {
      item["textEdit"] = {{"range", *replace_}, {"newText", label}};
    } else {
      item["insertText"] = label;
    }
    items_.push_back(std::move(item));
  }

  nlohmann::json take() { return std::move(items_); }

 private:
  const nlohmann::json* replace_;
  nlohmann::json items_ = nlohmann::json::array();
};

void add_variables(const SourceIndex& index, std::size_t offset, Items& items) {
  // The latest binding of each name above the cursor.
  std::vector<std::uint32_t> latest(index.names.size(), zavuro::kNoIndex);
  for (std::uint32_t b = 0; b < index.bindings.size(); ++b) {
    const zavuro::VariableBinding& binding = index.bindings[b];
    // Stopping here relies on the bindings being ordered by visible_from. Later ones overwrite
    // earlier ones, so a name bound twice above the cursor shows its second value.
    if (binding.visible_from > offset) {
      break;
    }
    latest[index.occurrence_of_token(binding.name_token)->name] = b;
  }
  // Going through the names, not the bindings, lists each name once.
  for (std::uint32_t name = 0; name < latest.size(); ++name) {
    if (latest[name] == zavuro::kNoIndex) {
      continue;
    }
    const zavuro::VariableBinding& binding = index.bindings[latest[name]];
    items.add(
        index.names[name], kVariableItem,
        binding.is_extern ? "extern" : shortened(index.binding_value(binding), kLongestDetail));
  }
}

}  // namespace

// Names that may be written at the cursor: keywords, the nine functions,
// department codes where a course goes, and the variables bound above.
FeatureResult completion(const FeatureRequest& request) {
  auto offset = request_offset(request);
  if (!offset) {
    return std::unexpected(offset.error());
  }
  const SourceIndex index = zavuro::index_source(request.text);
  // False for isIncomplete tells the client that the list is complete, so it can narrow it during
  // further typing without asking again.
  nlohmann::json empty{{"isIncomplete", false}, {"items", nlohmann::json::array()}};
  // The word being typed, which the chosen item replaces.
  std::uint32_t before = index.first_token_from(*offset);
  std::optional<nlohmann::json> replace;
  if (auto token = index.token_at(*offset)) {
    const SourceToken& at = index.tokens[*token];
    // A cursor at a string's end is outside it unless detail is 1, while a comment also counts at
    // its end.
    const bool inside = at.start < *offset && (*offset < at.end || at.detail == 1);
    if ((at.kind == SourceTokenKind::String && inside) ||
        (at.kind == SourceTokenKind::Comment && at.start < *offset)) {
      return empty;
    }
    // An unknown token starting with "$" counts as a word, so that a chosen item replaces the "$"
    // and is not inserted after it.
    const bool word = at.kind == SourceTokenKind::Name || at.kind == SourceTokenKind::Function ||
                      at.kind == SourceTokenKind::Keyword || at.kind == SourceTokenKind::Variable ||
                      at.kind == SourceTokenKind::Department ||
                      (at.kind == SourceTokenKind::Unknown && request.text[at.start] == '$');
    if (word && at.start < *offset) {
      // The range stops at the cursor, so the rest of a word stays when the cursor is in its
      // middle.
      replace = request.positions.range(at.start, *offset);
      // In "SELECT 1 FRO" this leaves the 1 as the last token, which leads to FROM being offered.
      before = *token;
    }
  }
  const Offer offer = offer_at(index, before);
  Items items(replace ? &*replace : nullptr);
  // Both branches add SELECT, and the else keeps it from being listed twice when both flags are
  // set.
  if (offer.keywords_of_items) {
    items.add("SELECT", kKeywordItem, "SELECT n FROM selector : \"description\";");
    items.add("LIMIT", kKeywordItem, "LIMIT n FROM selector : \"description\";");
    items.add("extern", kKeywordItem, "extern $name;");
  } else if (offer.select) {
    items.add("SELECT", kKeywordItem, "a nested query: SELECT n FROM selector");
  }
  if (offer.from) {
    items.add("FROM", kKeywordItem, "FROM selector");
  }
  if (offer.functions) {
    for (const FunctionEntry& entry : function_table()) {
      items.add(zavuro::selector_function_name(entry.function), kFunctionItem,
                std::string(entry.signature));
    }
  }
  if (offer.variables) {
    add_variables(index, *offset, items);
  }
  if (offer.departments) {
    for (std::string_view code : zavuro::ZORV_DEPARTMENTS_LIST()) {
      items.add(code, kModuleItem, "department");
    }
  }
  return nlohmann::json{{"isIncomplete", false}, {"items", items.take()}};
}

}  // namespace qor_lsp
