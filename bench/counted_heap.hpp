#pragma once

// Heap bytes in use and the most in use since the last reset, counted by
// replacing the global operator new and delete. Include it in one file of a
// program only: the replacements are the program's.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace counted_heap {

inline std::size_t live_bytes = 0;
inline std::size_t peak_bytes = 0;

inline void* allocate(std::size_t size) {
  void* block = std::malloc(size + sizeof(std::max_align_t));
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  *static_cast<std::size_t*>(block) = size;
  live_bytes += size;
  peak_bytes = std::max(peak_bytes, live_bytes);
  return static_cast<char*>(block) + sizeof(std::max_align_t);
}

inline void release(void* pointer) {
  if (pointer == nullptr) {
    return;
  }
  char* block = static_cast<char*>(pointer) - sizeof(std::max_align_t);
  live_bytes -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}

}  // namespace counted_heap

void* operator new(std::size_t size) {
  return counted_heap::allocate(size);
}
void* operator new[](std::size_t size) {
  return counted_heap::allocate(size);
}
void operator delete(void* pointer) noexcept {
  counted_heap::release(pointer);
}
void operator delete[](void* pointer) noexcept {
  counted_heap::release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
  counted_heap::release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
  counted_heap::release(pointer);
}
