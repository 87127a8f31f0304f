/*
 * Builds the outline of a document as JSON text. One walk over the indexed statements gathers a
 * Symbol for each binding or requirement, holding byte offsets only. The offsets of all symbols
 * are then converted to lines and characters in one batch, and a second loop writes the symbols
 * out with those positions. The conversion has to sit between the two loops, because the table
 * answers only for offsets it was given when it was built.
 */
#include <string>

#include "features/feature_handlers.hpp"
#include "features/feature_support.hpp"
#include "features/json_text.hpp"
#include "features/position_table.hpp"

namespace qor_lsp {
namespace {

using zavuro::SourceIndex;

// The protocol's SymbolKind numbers.
constexpr int kVariableSymbol = 13;
constexpr int kObjectSymbol = 19;

// Counted in bytes, before the mark that shortened() appends to a cut text.
constexpr std::size_t kLongestDetail = 80;

// One symbol before it is turned into JSON: the item it stands for and the
// token it is named by.
struct Symbol {
  std::string name;
  std::string detail;
  int kind;
  // Byte offsets into the text: start and end span the whole statement, the selection pair only
  // the naming token. The protocol requires the selection to lie inside the whole range.
  std::uint32_t start;
  std::uint32_t end;
  std::uint32_t selection_start;
  std::uint32_t selection_end;
};

// Falls back to the source from the keyword to the end of the quantity, such as "SELECT 2", when
// the description is missing or is an empty string literal.
std::string requirement_name(const SourceIndex& index,
                             const zavuro::SourceRequirement& requirement) {
  if (requirement.description_token != zavuro::kNoIndex) {
    const std::uint32_t token = requirement.description_token;
    std::string name = index.tokens[token].kind == zavuro::SourceTokenKind::String
                           ? zavuro::string_token_value(index.token_text(token))
                           : std::string(index.token_text(token));
    if (!name.empty()) {
      return name;
    }
  }
  // Clients refuse a symbol without a name.
  return std::string(
      index.text.substr(index.tokens[requirement.keyword_token].start,
                        requirement.quantity_end - index.tokens[requirement.keyword_token].start));
}

}  // namespace

// Requirements named by their description (kind Object) and variable
// bindings (kind Variable), in document order; also for a broken document.
FeatureResult document_symbols(const FeatureRequest& request) {
  const SourceIndex index = zavuro::index_source(request.text);
  std::vector<Symbol> symbols;
  std::size_t binding = 0;
  std::size_t requirement = 0;
  for (std::uint32_t s = 0; s < index.statements.size(); ++s) {
    const zavuro::SourceStatement& statement = index.statements[s];
    // Two cursors move forward beside the statement loop, so this relies on both lists being in
    // statement order with at most one entry per statement. An entry that is never matched would
    // hold its cursor in place and drop all later ones of its kind.
    if (binding < index.bindings.size() && index.bindings[binding].statement == s) {
      const zavuro::VariableBinding& bound = index.bindings[binding++];
      const zavuro::SourceToken& name = index.tokens[bound.name_token];
      symbols.push_back(
          Symbol{std::string(index.binding_name(bound)),
                 bound.is_extern ? "extern" : shortened(index.binding_value(bound), kLongestDetail),
                 kVariableSymbol, statement.start, statement.end, name.start, name.end});
    } else if (requirement < index.requirements.size() &&
               index.requirements[requirement].statement == s) {
      const zavuro::SourceRequirement& required = index.requirements[requirement++];
      // An empty description literal is still selected here, although the name then comes from the
      // quantity.
      const std::uint32_t named = required.description_token != zavuro::kNoIndex
                                      ? required.description_token
                                      : required.keyword_token;
      std::string detail(
          index.text.substr(index.tokens[required.keyword_token].start,
                            required.quantity_end - index.tokens[required.keyword_token].start));
      if (required.priority_token != zavuro::kNoIndex) {
        detail += ", priority " + std::string(index.token_text(required.priority_token));
      }
      symbols.push_back(Symbol{requirement_name(index, required), std::move(detail), kObjectSymbol,
                               statement.start, statement.end, index.tokens[named].start,
                               index.tokens[named].end});
    }
  }
  // Duplicates do no harm, since the table sorts and removes them; a statement that begins with
  // its naming token gives the same start twice.
  std::vector<std::size_t> offsets;
  for (const Symbol& symbol : symbols) {
    offsets.insert(offsets.end(),
                   {symbol.start, symbol.end, symbol.selection_start, symbol.selection_end});
  }
  const PositionTable table(request.positions, std::move(offsets));
  JsonText json;
  json.raw("[");
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    const Symbol& symbol = symbols[i];
    auto range = [&](std::size_t start, std::size_t end) {
      const auto [start_line, start_character] = table.line_character(start);
      const auto [end_line, end_character] = table.line_character(end);
      json.range(start_line, start_character, end_line, end_character);
    };
    // The keys are written in alphabetical order, as JsonText's promise to match nlohmann's dump
    // needs.
    json.raw(i == 0 ? "{\"children\":[],\"detail\":" : ",{\"children\":[],\"detail\":");
    json.string(symbol.detail);
    json.raw(",\"kind\":");
    json.number(static_cast<std::uint64_t>(symbol.kind));
    json.raw(",\"name\":");
    json.string(symbol.name);
    json.raw(",\"range\":");
    range(symbol.start, symbol.end);
    json.raw(",\"selectionRange\":");
    range(symbol.selection_start, symbol.selection_end);
    json.raw("}");
  }
  json.raw("]");
  return FeatureAnswer::encoded(json.take());
}

}  // namespace qor_lsp
