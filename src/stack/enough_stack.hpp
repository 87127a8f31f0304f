#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "stack/stack_room.hpp"
#include "stack/thread_with_stack.hpp"

namespace zavuro {

// The core's recursive steps (the grammar, the builders, JSON, debug text, the
// formatter) go one level deeper per level of nesting. At kMaxNestingDepth an
// optimised g++ 12 build takes at most about 113 KiB of stack (the grammar;
// debug text 90 KiB, JSON 25 KiB); under the address sanitizer, whose redzones
// make frames several times larger, up to 640 KiB (debug text). An operation
// that finds less than kStackNeeded left on the caller's stack, or cannot find
// out, runs on a thread with kOwnThreadStack and waits for it: that costs the
// thread's creation, tens of microseconds; on a big stack only the check.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::size_t kStackScale = 8;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr std::size_t kStackScale = 8;
#else
inline constexpr std::size_t kStackScale = 1;
#endif
#else
inline constexpr std::size_t kStackScale = 1;
#endif
inline constexpr std::size_t kStackNeeded = 256 * 1024 * kStackScale;
inline constexpr std::size_t kOwnThreadStack = 8 * 1024 * 1024;
static_assert(kOwnThreadStack >= 2 * kStackNeeded);

// Runs `operation` here when the stack has room for it, else on a thread with
// a stack of its own. What it returns or throws comes back to the caller.
template <typename Operation>
std::invoke_result_t<Operation&> with_enough_stack(Operation&& operation) {
  if (stack_has_room(kStackNeeded)) {
    return operation();
  }
  using Result = std::invoke_result_t<Operation&>;
  struct Outcome {
    std::remove_reference_t<Operation>* operation;
    std::optional<Result> result;
    std::exception_ptr fault;
  } outcome{&operation, std::nullopt, nullptr};
  run_on_thread_with_stack(
      kOwnThreadStack,
      [](void* context) {
        auto& running = *static_cast<Outcome*>(context);
        try {
          running.result.emplace((*running.operation)());
        } catch (...) {
          running.fault = std::current_exception();
        }
      },
      &outcome);
  if (outcome.fault) {
    std::rethrow_exception(outcome.fault);
  }
  return std::move(*outcome.result);
}

}  // namespace zavuro
