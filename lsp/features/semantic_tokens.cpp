#include "features/semantic_tokens.hpp"

#include <optional>

#include "features/feature_handlers.hpp"
#include "features/json_text.hpp"
#include "source_index/source_index.hpp"

namespace qor_lsp {
namespace {

using zavuro::SourceTokenKind;

// Indexes into the legend's tokenTypes; department codes are namespaces.
enum TokenType : std::uint32_t {
  kKeyword,
  kFunction,
  kVariable,
  kNamespace,
  kNumber,
  kString,
  kComment
};
// Bits of the legend's tokenModifiers.
constexpr std::uint32_t kDeclaration = 1;
constexpr std::uint32_t kDefaultLibrary = 2;

std::optional<TokenType> type_of(SourceTokenKind kind) {
  switch (kind) {
    case SourceTokenKind::Keyword:
      return kKeyword;
    case SourceTokenKind::Function:
      return kFunction;
    case SourceTokenKind::Variable:
      return kVariable;
    case SourceTokenKind::Department:
      return kNamespace;
    case SourceTokenKind::ClassNumber:
    case SourceTokenKind::Number:
      return kNumber;
    case SourceTokenKind::String:
      return kString;
    case SourceTokenKind::Comment:
      return kComment;
    default:
      return std::nullopt;
  }
}

// The tokens overlapping bytes [from, to), in the protocol's relative
// encoding: per token its line and start relative to the token before, its
// length, type and modifiers, counted in the session's position encoding.
// Written as text token by token: tokens come in the order of the text, so
// their positions are counted on the way.
FeatureAnswer encoded_tokens(const FeatureRequest& request, std::size_t from, std::size_t to) {
  const zavuro::SourceIndex index = zavuro::index_source(request.text);
  TextPositions::AscendingCursor positions(request.positions);
  JsonText json;
  json.raw("{\"data\":[");
  bool first = true;
  auto write = [&](std::uint64_t value) {
    json.raw(first ? "" : ",");
    first = false;
    json.number(value);
  };
  std::size_t previous_line = 0;
  std::size_t previous_start = 0;
  std::size_t next_occurrence = 0;
  for (std::uint32_t t = index.first_token_from(from) > 0 ? index.first_token_from(from) - 1 : 0;
       t < index.tokens.size() && index.tokens[t].start < to; ++t) {
    const zavuro::SourceToken& token = index.tokens[t];
    if (token.end <= from || token.start == token.end || !type_of(token.kind)) {
      continue;
    }
    const auto [line, start] = positions.at(token.start);
    const auto [end_line, end] = positions.at(token.end);
    std::uint32_t modifiers = 0;
    if (token.kind == SourceTokenKind::Variable) {
      while (next_occurrence < index.occurrences.size() &&
             index.occurrences[next_occurrence].token < t) {
        ++next_occurrence;
      }
      if (next_occurrence < index.occurrences.size() &&
          index.occurrences[next_occurrence].token == t &&
          index.occurrences[next_occurrence].is_binding) {
        modifiers |= kDeclaration;
      }
    } else if (token.kind == SourceTokenKind::Function) {
      modifiers |= kDefaultLibrary;
    }
    // The protocol takes these numbers as unsigned 32-bit integers.
    write(static_cast<std::uint32_t>(line - previous_line));
    write(static_cast<std::uint32_t>(line == previous_line ? start - previous_start : start));
    write(static_cast<std::uint32_t>(end_line == line ? end - start : 0));
    write(*type_of(token.kind));
    write(modifiers);
    previous_line = line;
    previous_start = start;
  }
  json.raw("]}");
  return FeatureAnswer::encoded(json.take());
}

}  // namespace

nlohmann::json semantic_tokens_legend() {
  return nlohmann::json{
      {"tokenTypes",
       {"keyword", "function", "variable", "namespace", "number", "string", "comment"}},
      {"tokenModifiers", {"declaration", "defaultLibrary"}}};
}

FeatureResult semantic_tokens_full(const FeatureRequest& request) {
  return encoded_tokens(request, 0, request.text.size());
}

FeatureResult semantic_tokens_range(const FeatureRequest& request) {
  auto range = request.params.find("range");
  std::optional<std::size_t> from;
  std::optional<std::size_t> to;
  if (range != request.params.end() && range->is_object() && range->contains("start") &&
      range->contains("end")) {
    from = request.positions.offset((*range)["start"]);
    to = request.positions.offset((*range)["end"]);
  }
  if (!from || !to) {
    return std::unexpected(
        FeatureError{error_codes::kInvalidParams, "params.range must be a range"});
  }
  return encoded_tokens(request, *from, *to);
}

}  // namespace qor_lsp
