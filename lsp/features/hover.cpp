/*
 * Answers a hover with Markdown for the token under the cursor. The handler finds the token,
 * hover_text picks a text builder by the token's kind, and the result is sent back with the range
 * of that same token. The builders read the index made for this request and return strings of
 * their own, so nothing in the answer depends on the index afterwards. A token with nothing to say
 * gives a null answer, not an error.
 */
#include <string>

#include "base/suggestions.hpp"
#include "features/feature_handlers.hpp"
#include "features/feature_support.hpp"
#include "features/function_table.hpp"
#include "source_index/selector_functions.hpp"
#include "zorv_departments/departments.hpp"

namespace qor_lsp {
namespace {

using zavuro::SourceIndex;
using zavuro::SourceTokenKind;

// A value longer than this is shown cut, so that a hover stays readable.
constexpr std::size_t kLongestShownValue = 400;

// The fences need lines of their own, hence the line breaks around the code.
std::string code_block(std::string_view code) {
  return joined({"```qor\n", code, "\n```"});
}

// Has three outcomes: no binding above, an extern declaration, or an ordinary binding. The first
// must be ruled out before the binding number is used as an index.
std::string variable_hover(const SourceIndex& index, const zavuro::VariableOccurrence& occurrence) {
  const std::string_view name = index.names[occurrence.name];
  if (occurrence.binding == zavuro::kNoIndex) {
    return joined({code_block(name), "\n\nNot bound above this line."});
  }
  const zavuro::VariableBinding& binding = index.bindings[occurrence.binding];
  const std::string line = std::to_string(human_line(index, binding.name_token));
  if (binding.is_extern) {
    return joined({code_block(joined({"extern ", name, ";"})),
                   "\n\nA value given by the caller, declared on line ", line, "."});
  }
  // Only the value is cut; the name and the closing semicolon are added afterwards and stay
  // visible.
  const std::string value = shortened(index.binding_value(binding), kLongestShownValue);
  return joined({code_block(joined({name, " = ", value, ";"})), "\n\nBound on line ", line, "."});
}

// Puts the table's phrases into one sentence: for CLASS it reads "Takes a course; chooses that
// course."
std::string function_hover(zavuro::SelectorFunction function) {
  const FunctionEntry& entry = function_entry(function);
  return joined({code_block(entry.signature), "\n\nTakes ", entry.arguments, "; chooses ",
                 entry.chooses, "."});
}

// A name called as a function that is none of the nine, with the one the
// checker would suggest.
std::string misspelt_function_hover(std::string_view name) {
  return joined({"**", name, "**: not one of the nine functions. Did you mean ",
                 zavuro::suggest_query_name(name), "?"});
}

std::string department_hover(std::string_view code) {
  if (zavuro::is_known_department(code)) {
    return joined({"**", code, "**: a department of Zorv's course catalog."});
  }
  std::string text = joined({"**", code, "**: not a department of Zorv's course catalog."});
  // The suggestion may be absent, and the text then ends after its first sentence.
  if (auto nearest = zavuro::suggest_department(code)) {
    text += joined({" Did you mean ", *nearest, "?"});
  }
  return text;
}

// The text of a description or priority token as the document will hold it,
// a variable shown by its value when it is bound to one.
std::string token_value(const SourceIndex& index, std::uint32_t token) {
  std::string_view text = index.token_text(token);
  if (index.tokens[token].kind == SourceTokenKind::String) {
    return joined({"\"", zavuro::string_token_value(text), "\""});
  }
  if (index.tokens[token].kind == SourceTokenKind::Variable) {
    const zavuro::VariableOccurrence* occurrence = index.occurrence_of_token(token);
    // Extern variables have no value in the document, so they are shown by name like unbound ones.
    // A variable $p bound to 3 is shown as $p in code style followed by (3).
    if (occurrence != nullptr && occurrence->binding != zavuro::kNoIndex &&
        !index.bindings[occurrence->binding].is_extern) {
      return joined(
          {"`", text, "` (", index.binding_value(index.bindings[occurrence->binding]), ")"});
    }
    return joined({"`", text, "`"});
  }
  return std::string(text);
}

// Works on incomplete requirements too: a missing description is reported as such, and a missing
// priority is shown as the default of 1. Both tokens must be compared with kNoIndex before
// token_value uses them as an index.
std::string requirement_hover(const SourceIndex& index,
                              const zavuro::SourceRequirement& requirement) {
  const std::string_view keyword = index.token_text(requirement.keyword_token);
  std::string quantity(index.text.substr(requirement.quantity_start,
                                         requirement.quantity_end - requirement.quantity_start));
  std::string text =
      joined({"**Requirement** (", keyword, ")\n\n- quantity: `", quantity, "`\n- description: "});
  text += requirement.description_token == zavuro::kNoIndex
              ? "(missing)"
              : token_value(index, requirement.description_token);
  text += "\n- priority: ";
  text += requirement.priority_token == zavuro::kNoIndex
              ? "1 (the default)"
              : token_value(index, requirement.priority_token);
  return text;
}

// Finds the requirement whose statement holds the token, or null when that statement is not a
// requirement. The whole statement matches, so the caller still has to check which part of it the
// token is.
const zavuro::SourceRequirement* requirement_of_token(const SourceIndex& index,
                                                      std::uint32_t token) {
  const std::uint32_t statement = index.statement_of_token(token);
  for (const zavuro::SourceRequirement& requirement : index.requirements) {
    if (requirement.statement == statement) {
      return &requirement;
    }
  }
  return nullptr;
}

std::string keyword_hover(zavuro::SourceKeyword keyword) {
  switch (keyword) {
    case zavuro::SourceKeyword::Select:
      return "`SELECT n FROM selector`: n courses from the selector.";
    case zavuro::SourceKeyword::Limit:
      return "`LIMIT n FROM selector`: no more than n courses from the selector count.";
    case zavuro::SourceKeyword::From:
      return "`FROM`: the selector the courses come from follows.";
    case zavuro::SourceKeyword::Extern:
      return "`extern $name;`: a variable whose value the program that reads the file gives.";
  }
  // Reached only for a value outside the four cases. Leaving out a default lets compilers warn
  // when a keyword is added but not handled.
  return {};
}

// The markdown for the token under the cursor, or nothing to show.
std::optional<std::string> hover_text(const SourceIndex& index, std::uint32_t token) {
  const zavuro::SourceToken& at = index.tokens[token];
  switch (at.kind) {
    case SourceTokenKind::Variable: {
      const zavuro::VariableOccurrence* occurrence = index.occurrence_of_token(token);
      if (occurrence == nullptr) {
        return std::nullopt;
      }
      return variable_hover(index, *occurrence);
    }
    case SourceTokenKind::Function:
      return function_hover(at.function());
    case SourceTokenKind::Department:
      return department_hover(index.token_text(token));
    case SourceTokenKind::Name:
      // A plain name gets a hover only when an opening parenthesis is the next token; the size
      // check keeps the last token of the text from reading past the end.
      if (token + 1 < index.tokens.size() && index.tokens[token + 1].is_punctuation('(')) {
        return misspelt_function_hover(index.token_text(token));
      }
      return std::nullopt;
    case SourceTokenKind::Keyword:
    case SourceTokenKind::String: {
      // Keywords and strings share this case because either can stand for a whole requirement.
      // FROM inside a requirement is neither its keyword nor its description, so it gets the
      // general keyword text, and a string used as a function argument gets nothing. A description
      // that is a variable never comes here: the Variable case shows its binding instead.
      const zavuro::SourceRequirement* requirement = requirement_of_token(index, token);
      if (requirement != nullptr &&
          (token == requirement->keyword_token || token == requirement->description_token)) {
        return requirement_hover(index, *requirement);
      }
      if (at.kind == SourceTokenKind::Keyword) {
        return keyword_hover(at.keyword());
      }
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

// Markdown on a variable (its value and where it was bound), a function
// name, a department code, and a requirement's keyword or description.
FeatureResult hover(const FeatureRequest& request) {
  auto offset = request_offset(request);
  if (!offset) {
    return std::unexpected(offset.error());
  }
  const SourceIndex index = zavuro::index_source(request.text);
  auto token = index.token_at(*offset);
  if (!token) {
    return nullptr;
  }
  // On the boundary of two touching tokens ("$a,"), the one the cursor ends.
  if (index.tokens[*token].kind == SourceTokenKind::Punctuation && *token > 0 &&
      index.tokens[*token - 1].end == *offset) {
    // Only punctuation gives way to the token before it, so a cursor right after CLASS in "CLASS("
    // explains the function. The check for token 0 above keeps the unsigned index from wrapping
    // around.
    --*token;
  }
  std::optional<std::string> text = hover_text(index, *token);
  if (!text) {
    return nullptr;
  }
  // Read after the step back, so that the highlighted range belongs to the token the text
  // explains.
  const zavuro::SourceToken& at = index.tokens[*token];
  return nlohmann::json{{"contents", {{"kind", "markdown"}, {"value", *text}}},
                        {"range", request.positions.range(at.start, at.end)}};
}

}  // namespace qor_lsp
