#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tree/parse_tree.hpp"

namespace zavuro {

// For each statement of a file (a child of the `file` node, counted from 0),
// the variables whose binding nothing after that statement reads, so that the
// builder can drop their values as it goes rather than hold every value to
// the end. A variable node anywhere in a statement, other than the one a
// declaration or an assignment binds, counts as a read of the binding in
// force before the statement.
class BindingLifetimes {
 public:
  explicit BindingLifetimes(const ParseNode& file);

  // Calls `drop(name)` for each variable whose binding ends with statement
  // `statement`.
  template <typename Drop>
  void for_each_ending(std::uint32_t statement, Drop&& drop) const {
    if (statement >= first_ending_.size()) {
      return;
    }
    for (std::uint32_t at = first_ending_[statement]; at != kNone; at = bindings_[at].next) {
      drop(ParseNode(tree_, bindings_[at].name_node).text());
    }
  }

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  struct Binding {
    std::uint32_t name_node;       // the variable node the binding was made at
    std::uint32_t last_statement;  // the last statement that reads it, or binds it
    std::uint32_t next = kNone;    // the next binding that ends with the same statement
  };

  const ParseTree* tree_;
  std::vector<Binding> bindings_;
  std::vector<std::uint32_t> first_ending_;  // by statement, kNone when none ends there
};

}  // namespace zavuro
