/*
 * Maps variable names to bindings by open addressing with linear probing. A used slot holds an
 * entry's index plus one, and the entries live in blocks that growing does not move. Finding,
 * binding and forgetting share slot_of, which needs a table that has slots and at least one of
 * them free.
 */
#include "parser/variable_table.hpp"

#include <utility>

#include "parser/name_hash.hpp"

namespace zavuro {

std::size_t VariableTable::slot_of(std::string_view name, std::size_t hash) const {
  // Masking stands in for a remainder because the slot count is a power of two: 16 at first, then
  // doubled.
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at] != kFreeSlot) {
    const Entry& found = entry(slots_[at] - 1);
    if (found.hash == hash && found.name == name) {
      break;
    }
    at = (at + 1) & mask;
  }
  return at;
}

void VariableTable::grow() {
  slots_.assign(slots_.empty() ? 16 : slots_.size() * 2, kFreeSlot);
  const std::size_t mask = slots_.size() - 1;
  for (std::uint32_t index = 0; index < entry_count_; ++index) {
    const Entry& moved = entry(index);
    // An entry emptied by forget has no name and waits in free_entries_, so it must not get a slot
    // again.
    if (moved.name.empty()) {
      continue;
    }
    std::size_t at = moved.hash & mask;
    // Names need no comparison here, since the entries in use all differ in name.
    while (slots_[at] != kFreeSlot) {
      at = (at + 1) & mask;
    }
    slots_[at] = index + 1;
  }
}

std::uint32_t VariableTable::add_entry(std::string_view name, std::size_t hash,
                                       VariableBinding&& binding) {
  if (entry_count_ % kBlockEntries == 0) {
    blocks_.push_back(std::make_unique<Entry[]>(kBlockEntries));
  }
  Entry& added = entry(entry_count_);
  added.name = Text(name);
  added.hash = hash;
  added.binding = std::move(binding);
  // The raised count equals the new entry's index plus one, the form a slot stores.
  return ++entry_count_;
}

const VariableBinding* VariableTable::find(std::string_view name) const {
  if (slots_.empty()) {
    return nullptr;
  }
  const std::uint32_t slot = slots_[slot_of(name, name_hash(name))];
  return slot == kFreeSlot ? nullptr : &entry(slot - 1).binding;
}

void VariableTable::bind(std::string_view name, VariableBinding binding) {
  // At most three quarters full, so that probes stay short.
  const std::size_t used = entry_count_ - free_entries_.size();
  // With 16 slots a twelfth entry still fits (48 against 48) and a thirteenth doubles the table.
  // It has to happen before `slot` is taken, as growing replaces the slots that reference points
  // into.
  if ((used + 1) * 4 > slots_.size() * 3) {
    grow();
  }
  const std::size_t hash = name_hash(name);
  std::uint32_t& slot = slots_[slot_of(name, hash)];
  if (slot != kFreeSlot) {
    entry(slot - 1).binding = std::move(binding);
    return;
  }
  if (free_entries_.empty()) {
    slot = add_entry(name, hash, std::move(binding));
    return;
  }
  const std::uint32_t index = free_entries_.back();
  free_entries_.pop_back();
  entry(index) = Entry{Text(name), hash, std::move(binding)};
  slot = index + 1;
}

void VariableTable::forget(std::string_view name) {
  if (slots_.empty()) {
    return;
  }
  std::size_t hole = slot_of(name, name_hash(name));
  if (slots_[hole] == kFreeSlot) {
    return;
  }
  const std::uint32_t index = slots_[hole] - 1;
  entry(index) = Entry{};
  free_entries_.push_back(index);
  slots_[hole] = kFreeSlot;
  // Moves back each later slot of the run that may stand in the hole: one
  // whose home slot is not between the hole and where it stands.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = (hole + 1) & mask; slots_[at] != kFreeSlot; at = (at + 1) & mask) {
    const std::size_t home = entry(slots_[at] - 1).hash & mask;
    // With the hole at 3 and an entry at 5, home 2 gives 3 >= 2 and the entry moves, while home 4
    // gives 1 and it stays. Without the move, a later probe from 2 would stop at the hole and miss
    // it. The mask keeps the distances right where a run wraps around the end.
    if (((at - home) & mask) >= ((at - hole) & mask)) {
      slots_[hole] = slots_[at];
      slots_[at] = kFreeSlot;
      hole = at;
    }
  }
}

}  // namespace zavuro
