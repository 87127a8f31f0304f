/*
 * Starts a thread with the requested stack size, has it make one call, and blocks until it ends.
 * The callback and its context travel in a Task on the caller's stack, which the wait keeps alive.
 */
#include "stack/thread_with_stack.hpp"

#include <cstdint>
#include <new>

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace zavuro {
namespace {

struct Task {
  void (*run)(void*);
  void* context;
};

#if defined(_WIN32)
unsigned __stdcall run_task(void* argument) {
  const auto* task = static_cast<const Task*>(argument);
  task->run(task->context);
  return 0;
}
#else
void* run_task(void* argument) {
  const auto* task = static_cast<const Task*>(argument);
  task->run(task->context);
  return nullptr;
}
#endif

}  // namespace

void run_on_thread_with_stack(std::size_t stack_bytes, void (*task)(void*), void* context) {
  Task job{task, context};
#if defined(_WIN32)
  // Without the reservation flag, the size would set only the memory committed at first, not how
  // far the stack can grow.
  const std::uintptr_t handle =
      _beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), run_task, &job,
                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (handle == 0) {
    throw std::bad_alloc();
  }
  WaitForSingleObject(reinterpret_cast<HANDLE>(handle), INFINITE);
  CloseHandle(reinterpret_cast<HANDLE>(handle));
#else
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) {
    throw std::bad_alloc();
  }
  pthread_t thread;
  // A refused stack size skips pthread_create, so the task never runs on a smaller stack.
  const bool started = pthread_attr_setstacksize(&attributes, stack_bytes) == 0 &&
                       pthread_create(&thread, &attributes, run_task, &job) == 0;
  // Needed on both outcomes, and a started thread no longer uses the attributes.
  pthread_attr_destroy(&attributes);
  if (!started) {
    throw std::bad_alloc();
  }
  pthread_join(thread, nullptr);
#endif
}

}  // namespace zavuro
