#pragma once

#include <cstddef>

namespace zavuro {

// Runs `task(context)` on a new thread with a stack of `stack_bytes` and
// returns when it has finished. `task` must not throw. Throws std::bad_alloc
// when the thread cannot be started.
void run_on_thread_with_stack(std::size_t stack_bytes, void (*task)(void*), void* context);

}  // namespace zavuro
