#include "stack/stack_room.hpp"

#include <cstdint>

#if defined(_WIN32)
#include <intrin.h>
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace zavuro {
namespace {

// The lowest address of the calling thread's stack, or 0 when it cannot be
// found. Stacks grow down on every platform the module is built for.
std::uintptr_t find_stack_low_end() {
#if defined(__linux__)
  // For the main thread glibc reports the stack the resource limit allows,
  // not the part mapped so far.
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
    return 0;
  }
  void* address = nullptr;
  std::size_t size = 0;
  const int found = pthread_attr_getstack(&attributes, &address, &size);
  pthread_attr_destroy(&attributes);
  return found == 0 ? reinterpret_cast<std::uintptr_t>(address) : 0;
#elif defined(__APPLE__)
  const pthread_t self = pthread_self();
  return reinterpret_cast<std::uintptr_t>(pthread_get_stackaddr_np(self)) -
         pthread_get_stacksize_np(self);
#elif defined(_WIN32)
  // The reservation the stack grows into starts at its allocation base.
  MEMORY_BASIC_INFORMATION region{};
  if (VirtualQuery(&region, &region, sizeof region) == 0) {
    return 0;
  }
  return reinterpret_cast<std::uintptr_t>(region.AllocationBase);
#else
  return 0;
#endif
}

struct StackBounds {
  bool looked_up = false;
  std::uintptr_t low_end = 0;
};

thread_local StackBounds this_thread_stack;

std::uintptr_t current_stack_pointer() {
#if defined(_MSC_VER) && !defined(__clang__)
  return reinterpret_cast<std::uintptr_t>(_AddressOfReturnAddress());
#else
  // The frame address, not a local's: under the address sanitizer locals may
  // live on a heap-allocated fake stack.
  return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
#endif
}

}  // namespace

bool stack_has_room(std::size_t bytes) {
  if (!this_thread_stack.looked_up) {
    this_thread_stack = StackBounds{true, find_stack_low_end()};
  }
  const std::uintptr_t low_end = this_thread_stack.low_end;
  const std::uintptr_t here = current_stack_pointer();
  return low_end != 0 && here > low_end && here - low_end >= bytes;
}

}  // namespace zavuro
