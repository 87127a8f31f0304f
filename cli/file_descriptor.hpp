/*
 * A move-only owner of a POSIX descriptor, in which -1 means that nothing is owned. A move leaves
 * the source at -1, so its destructor does not close a descriptor that now belongs to another
 * object.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace qor_cli {

// Owns an open file descriptor and closes it once.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
  FileDescriptor(FileDescriptor&& other) noexcept
      : descriptor_(std::exchange(other.descriptor_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    // Without this test a self-move would close the very descriptor it should keep.
    if (this != &other) {
      close_now();
      descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { close_now(); }

  int get() const { return descriptor_; }
  bool is_open() const { return descriptor_ >= 0; }
  // Gives up ownership: the caller closes it.
  int release() { return std::exchange(descriptor_, -1); }

 private:
  void close_now() {
    if (descriptor_ >= 0) {
      ::close(descriptor_);
      descriptor_ = -1;
    }
  }

  int descriptor_ = -1;
};

}  // namespace qor_cli
