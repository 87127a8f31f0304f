#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "parser/model.hpp"
#include "parser/text.hpp"
#include "parser/value_cost.hpp"

namespace zavuro {

// A variable's value with what it costs to copy it and how deeply queries
// nest in it.
struct VariableBinding {
  VarValue value;
  ValueCost cost;
  std::size_t nesting_depth = 0;
};

// The variables of one document, keyed by the whole token ("$" included).
// Only the statement builder binds and forgets; everything else only looks
// names up. The bindings lie in blocks of a fixed size in the order they were
// first bound, and an open-addressed index of small slots finds them: a
// document binds a name every few bytes, so neither a node per binding nor
// moving bindings when the table grows would pay. A pointer from find() holds
// until the next bind or forget.
class VariableTable {
 public:
  const VariableBinding* find(std::string_view name) const;
  void bind(std::string_view name, VariableBinding binding);
  void forget(std::string_view name);

 private:
  struct Entry {
    Text name;
    std::size_t hash = 0;
    VariableBinding binding;
  };
  // A slot holds an entry's index plus one, or kFreeSlot.
  static constexpr std::uint32_t kFreeSlot = 0;

  // The slot holding `name`, or the free slot where it would go; the index
  // is never full.
  std::size_t slot_of(std::string_view name, std::size_t hash) const;
  void grow();
  Entry& entry(std::uint32_t index) {
    return blocks_[index / kBlockEntries][index % kBlockEntries];
  }
  const Entry& entry(std::uint32_t index) const {
    return blocks_[index / kBlockEntries][index % kBlockEntries];
  }
  // A new entry at the end, for `name`.
  std::uint32_t add_entry(std::string_view name, std::size_t hash, VariableBinding&& binding);

  static constexpr std::uint32_t kBlockEntries = 256;

  std::vector<std::uint32_t> slots_;
  std::vector<std::unique_ptr<Entry[]>> blocks_;
  std::uint32_t entry_count_ = 0;
  // Entries a forget emptied, for later binds to reuse.
  std::vector<std::uint32_t> free_entries_;
};

}  // namespace zavuro
