#pragma once

#include <string>

#include "file_descriptor.hpp"

namespace qor_cli {

// A new, empty file with a short random name beside the file it is to
// replace, readable and writable by its owner only. It is removed when this
// object goes, or when an interrupt ends the program, unless kept.
class TemporaryFile {
 public:
  // Creates it in `directory`; on failure is_open() is false and errno tells why.
  explicit TemporaryFile(int directory);
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile();

  bool is_open() const { return descriptor_.is_open(); }
  int descriptor() const { return descriptor_.get(); }
  const std::string& name() const { return name_; }

  // Closes the descriptor; an errno, or 0.
  int close();
  // The name now belongs to another file (renamed over, or given up): it is
  // not removed.
  void keep();

 private:
  int directory_;
  std::string name_;
  FileDescriptor descriptor_;
  bool present_ = false;
};

}  // namespace qor_cli
