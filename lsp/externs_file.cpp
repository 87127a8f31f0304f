#include "externs_file.hpp"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "extern_configuration.hpp"
#include "parser/extern_file.hpp"

namespace qor_lsp {
namespace {

constexpr std::uintmax_t kLargestExternsFile = 64 * 1024 * 1024;

// Closes a descriptor when it goes.
class OpenFile {
 public:
  explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (descriptor_ >= 0) {
      ::close(descriptor_);
    }
  }
  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

enum class FileRead { Read, Unreadable, TooLarge };

// The file's bytes, up to the largest accepted. It is opened as it was found
// (links followed then, none now), without waiting (a FIFO swapped in since
// is refused, not waited for), and must be a regular file once open.
FileRead read_file(const std::filesystem::path& file, std::string& content) {
  std::error_code failure;
  const std::filesystem::path resolved = std::filesystem::canonical(file, failure);
  if (failure) {
    return FileRead::Unreadable;
  }
  OpenFile opened(::open(resolved.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status{};
  if (opened.get() < 0 || ::fstat(opened.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return FileRead::Unreadable;
  }
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t count = ::read(opened.get(), chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      return FileRead::Unreadable;
    }
    if (count == 0) {
      return FileRead::Read;
    }
    if (content.size() + static_cast<std::size_t>(count) > kLargestExternsFile) {
      return FileRead::TooLarge;
    }
    content.append(chunk, static_cast<std::size_t>(count));
  }
}

}  // namespace

ExternsFileEntries read_externs_file(const std::filesystem::path& file, std::uintmax_t size) {
  const std::string shown(kExternsFileName);
  const std::string too_large =
      shown + ": larger than " + std::to_string(kLargestExternsFile) + " bytes";
  if (size > kLargestExternsFile) {
    return {{}, too_large};
  }
  std::string content;
  switch (read_file(file, content)) {
    case FileRead::Read:
      break;
    case FileRead::Unreadable:
      return {{}, shown + ": could not be read"};
    case FileRead::TooLarge:
      return {{}, too_large};
  }
  auto entries = zavuro::read_extern_file(content);
  if (!entries) {
    return {{}, shown + entries.error().place + ": " + entries.error().message};
  }
  return {std::move(*entries), std::nullopt};
}

}  // namespace qor_lsp
