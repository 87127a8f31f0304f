#include "parser/variable_table.hpp"

#include <utility>

#include "parser/name_hash.hpp"

namespace zavuro {

std::size_t VariableTable::slot_of(std::string_view name) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = name_hash(name) & mask;
  while (slots_[at].used && slots_[at].name != name) {
    at = (at + 1) & mask;
  }
  return at;
}

void VariableTable::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_ = std::vector<Slot>(old.empty() ? 16 : old.size() * 2);
  for (Slot& slot : old) {
    if (slot.used) {
      slots_[slot_of(slot.name)] = std::move(slot);
    }
  }
}

const VariableBinding* VariableTable::find(std::string_view name) const {
  if (slots_.empty()) {
    return nullptr;
  }
  const Slot& slot = slots_[slot_of(name)];
  return slot.used ? &slot.binding : nullptr;
}

void VariableTable::bind(std::string_view name, VariableBinding binding) {
  // At most three quarters full, so that probes stay short.
  if ((used_ + 1) * 4 > slots_.size() * 3) {
    grow();
  }
  Slot& slot = slots_[slot_of(name)];
  if (!slot.used) {
    slot.name = Text(name);
    slot.used = true;
    ++used_;
  }
  slot.binding = std::move(binding);
}

void VariableTable::forget(std::string_view name) {
  if (slots_.empty()) {
    return;
  }
  std::size_t hole = slot_of(name);
  if (!slots_[hole].used) {
    return;
  }
  slots_[hole] = Slot{};
  --used_;
  // Moves back each later slot of the run that may stand in the hole: one
  // whose home slot is not between the hole and where it stands.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = (hole + 1) & mask; slots_[at].used; at = (at + 1) & mask) {
    const std::size_t home = name_hash(slots_[at].name) & mask;
    if (((at - home) & mask) >= ((at - hole) & mask)) {
      slots_[hole] = std::move(slots_[at]);
      slots_[at] = Slot{};
      hole = at;
    }
  }
}

}  // namespace zavuro
