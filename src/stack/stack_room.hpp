#pragma once

#include <cstddef>

namespace zavuro {

// Whether the calling thread's stack is known to have at least `bytes` left
// below the caller's frame. False when the stack's bounds cannot be found.
bool stack_has_room(std::size_t bytes);

}  // namespace zavuro
