#pragma once

#include <stdexcept>
#include <string>

namespace zavuro {

// Thrown when an invariant that the grammar guarantees is found broken (a node
// of a rule that cannot stand in that place, a missing required child). It is a
// programming error, never a fault of the document, and is kept apart from
// QORError so that callers can report it differently.
class InternalFault : public std::logic_error {
 public:
  explicit InternalFault(const std::string& message) : std::logic_error(message) {}
};

}  // namespace zavuro
