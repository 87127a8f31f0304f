#include "parser/binding_lifetimes.hpp"

#include <cstddef>
#include <string_view>

#include "parser/name_hash.hpp"

namespace zavuro {
namespace {

// Variable names to the binding in force, open-addressed: a document may bind
// a new name every few bytes, so a node per name would cost more than the
// scan itself.
class CurrentBindings {
 public:
  static constexpr std::uint32_t kUnbound = UINT32_MAX;

  // The binding of `name`, or kUnbound.
  std::uint32_t find(std::string_view name) const {
    if (slots_.empty()) {
      return kUnbound;
    }
    return slots_[slot_of(name)].binding;
  }

  // Makes `binding` the one of `name`; returns the one it replaces, or kUnbound.
  std::uint32_t replace(std::string_view name, std::uint32_t binding) {
    if ((used_ + 1) * 2 > slots_.size()) {
      grow();
    }
    Slot& slot = slots_[slot_of(name)];
    const std::uint32_t replaced = slot.binding;
    if (replaced == kUnbound) {
      slot.name = name;
      ++used_;
    }
    slot.binding = binding;
    return replaced;
  }

 private:
  struct Slot {
    std::string_view name;
    std::uint32_t binding = kUnbound;
  };

  // The slot holding `name`, or the free slot where it would go.
  std::size_t slot_of(std::string_view name) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = name_hash(name) & mask;
    while (slots_[at].binding != kUnbound && slots_[at].name != name) {
      at = (at + 1) & mask;
    }
    return at;
  }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    for (const Slot& slot : old) {
      if (slot.binding != kUnbound) {
        slots_[slot_of(slot.name)] = slot;
      }
    }
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace

BindingLifetimes::BindingLifetimes(const ParseNode& file) : tree_(&file.tree()) {
  // Marks a binding replaced by an assignment in the same statement that last
  // read it: the assignment ends it, so it is not dropped after the statement.
  constexpr std::uint32_t kReplaced = kNone;
  const auto& records = tree_->records();
  CurrentBindings current;
  std::uint32_t statement = 0;
  for (ParseNode node : file.children()) {
    const std::uint32_t first_child = node.index() + 1;
    const std::uint32_t end = records[node.index()].subtree_end;
    const bool binds = (node.rule() == Rule::var_assign || node.rule() == Rule::extern_decl) &&
                       first_child < end && records[first_child].rule == Rule::variable;
    for (std::uint32_t index = binds ? records[first_child].subtree_end : first_child; index < end;
         ++index) {
      if (records[index].rule != Rule::variable) {
        continue;
      }
      if (const std::uint32_t read = current.find(ParseNode(tree_, index).text());
          read != CurrentBindings::kUnbound) {
        bindings_[read].last_statement = statement;
      }
    }
    if (binds) {
      const std::uint32_t replaced = current.replace(ParseNode(tree_, first_child).text(),
                                                     static_cast<std::uint32_t>(bindings_.size()));
      if (replaced != CurrentBindings::kUnbound &&
          bindings_[replaced].last_statement == statement) {
        bindings_[replaced].last_statement = kReplaced;
      }
      bindings_.push_back(Binding{first_child, statement});
    }
    ++statement;
  }
  first_ending_.assign(statement, kNone);
  for (std::uint32_t at = 0; at < bindings_.size(); ++at) {
    Binding& binding = bindings_[at];
    if (binding.last_statement != kReplaced) {
      binding.next = first_ending_[binding.last_statement];
      first_ending_[binding.last_statement] = at;
    }
  }
}

}  // namespace zavuro
