/*
 * Finds the bindings that statements make and links each variable token to the binding it makes or
 * reads. It needs the statements already split and classified, and it fills the bindings,
 * occurrences and names of the index together. Bindings and names are referred to by their
 * position in those lists, so entries must keep their places once added.
 */
#include <optional>
#include <unordered_map>

#include "source_index/source_index_parts.hpp"

namespace zavuro::source_index_parts {
namespace {

// The binding a statement makes, if it makes one: its name token and the
// span of its value.
std::optional<VariableBinding> binding_of(const SourceIndex& index, std::uint32_t s) {
  const SourceStatement& statement = index.statements[s];
  if (statement.kind != StatementKind::Extern && statement.kind != StatementKind::Assignment) {
    return std::nullopt;
  }
  std::uint32_t head = next_code_token(index, statement.first_token, statement.end_token);
  std::uint32_t name = statement.kind == StatementKind::Extern
                           ? next_code_token(index, head + 1, statement.end_token)
                           : head;
  // An `extern` without a variable behind it binds nothing.
  if (name == statement.end_token || index.tokens[name].kind != SourceTokenKind::Variable) {
    return std::nullopt;
  }
  VariableBinding binding{name, s, 0, 0, statement.end, statement.kind == StatementKind::Extern};
  if (binding.is_extern) {
    binding.value_start = binding.value_end = index.tokens[name].end;
    return binding;
  }
  // The Assignment kind was given only because "=" follows the name, so this token exists.
  std::uint32_t equals = next_code_token(index, name + 1, statement.end_token);
  std::uint32_t value_end = statement.end_token;
  // The closing ";" is not part of the value, and neither are comments just before it.
  if (statement.terminated) {
    --value_end;
  }
  while (value_end > equals + 1 && index.tokens[value_end - 1].kind == SourceTokenKind::Comment) {
    --value_end;
  }
  std::uint32_t value_first = next_code_token(index, equals + 1, value_end);
  if (value_first < value_end) {
    binding.value_start = index.tokens[value_first].start;
    binding.value_end = index.tokens[value_end - 1].end;
  } else {
    // For `$x = ;` the value is an empty span right behind the "=".
    binding.value_start = binding.value_end = index.tokens[equals].end;
  }
  return binding;
}

}  // namespace

// Each statement's uses are resolved before its own binding takes effect,
// so one pass over the statements, with the latest binding of each name at
// hand, resolves every use.
void gather_variables(SourceIndex& index) {
  std::unordered_map<std::string_view, std::uint32_t> name_numbers;
  std::vector<std::uint32_t> latest_binding;
  for (std::uint32_t s = 0; s < index.statements.size(); ++s) {
    const SourceStatement& statement = index.statements[s];
    std::optional<VariableBinding> binding = binding_of(index, s);
    std::uint32_t binding_number = kNoIndex;
    if (binding) {
      binding_number = static_cast<std::uint32_t>(index.bindings.size());
      index.bindings.push_back(*binding);
    }
    std::uint32_t bound_name = kNoIndex;
    // Statements cover the tokens in order without gaps, so occurrences come out sorted by token,
    // which occurrence_of_token needs for its search.
    for (std::uint32_t t = statement.first_token; t < statement.end_token; ++t) {
      if (index.tokens[t].kind != SourceTokenKind::Variable) {
        continue;
      }
      // A new name takes the next free position in names; latest_binding grows with it, so one
      // number serves both lists.
      auto [entry, added] = name_numbers.try_emplace(
          index.token_text(t), static_cast<std::uint32_t>(index.names.size()));
      if (added) {
        index.names.push_back(index.token_text(t));
        latest_binding.push_back(kNoIndex);
      }
      const std::uint32_t name = entry->second;
      if (binding && t == binding->name_token) {
        index.occurrences.push_back(VariableOccurrence{t, binding_number, name, true});
        bound_name = name;
      } else {
        // This is kNoIndex while no earlier statement has bound the name.
        index.occurrences.push_back(VariableOccurrence{t, latest_binding[name], name, false});
      }
    }
    // In `$x = 1; $x = [$x];` the inner $x still reads binding 0, because binding 1 becomes the
    // latest only after all tokens of its statement are done.
    if (bound_name != kNoIndex) {
      latest_binding[bound_name] = binding_number;
    }
  }
}

}  // namespace zavuro::source_index_parts
