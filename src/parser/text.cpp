/*
 * Keeps texts too long for the inline form in heap blocks with a reference count. The first bytes
 * of bytes_ hold the pointer to the block.
 */
#include "parser/text.hpp"

#include <atomic>
#include <new>

namespace zavuro {
namespace {

// The head of a shared text's block; its bytes follow it.
struct SharedBlock {
  std::atomic<std::size_t> references;
  std::size_t size;

  char* bytes() { return reinterpret_cast<char*>(this + 1); }
};

SharedBlock* block_of(const unsigned char* bytes) {
  SharedBlock* block = nullptr;
  // Copied out rather than read through a cast pointer, since bytes_ is an array of characters and
  // not a SharedBlock*.
  std::memcpy(&block, bytes, sizeof block);
  return block;
}

}  // namespace

void Text::share(std::string_view text) {
  void* memory = ::operator new(sizeof(SharedBlock) + text.size());
  auto* block = new (memory) SharedBlock{1, text.size()};
  std::memcpy(block->bytes(), text.data(), text.size());
  std::memcpy(bytes_, &block, sizeof block);
  bytes_[kTagByte] = kShared;
}

std::string_view Text::shared_view() const noexcept {
  SharedBlock* block = block_of(bytes_);
  return std::string_view(block->bytes(), block->size);
}

void Text::add_reference() const noexcept {
  block_of(bytes_)->references.fetch_add(1, std::memory_order_relaxed);
}

void Text::drop_reference() noexcept {
  SharedBlock* block = block_of(bytes_);
  // fetch_sub returns the count before the subtraction, so 1 means this was the last holder.
  if (block->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    block->~SharedBlock();
    ::operator delete(block);
  }
}

}  // namespace zavuro
