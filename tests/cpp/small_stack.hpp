#pragma once

#include <pthread.h>

#include <cstddef>

// Address sanitizer builds give every frame redzones several times its size,
// so the small thread stacks of the depth tests grow with them.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::size_t kSanitizerStackScale = 8;
#else
inline constexpr std::size_t kSanitizerStackScale = 1;
#endif

inline constexpr std::size_t small_stack_bytes(std::size_t bytes) {
  return bytes * kSanitizerStackScale;
}

// Runs `body(argument)` on a thread whose stack is `small_stack_bytes(bytes)`
// and waits for it; false if the thread could not be started.
inline bool run_on_small_stack(std::size_t bytes, void* (*body)(void*), void* argument) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, small_stack_bytes(bytes));
  pthread_t thread;
  const bool started = pthread_create(&thread, &attributes, body, argument) == 0;
  pthread_attr_destroy(&attributes);
  if (started) {
    pthread_join(thread, nullptr);
  }
  return started;
}
