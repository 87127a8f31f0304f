#include "file_to_replace.hpp"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "bounded_read.hpp"

namespace qor_cli {
namespace {

std::string file_error(const std::string& display_name, const std::string& what) {
  return "qor: " + display_name + ": " + what;
}

std::string system_error_text(int error_number) {
  return std::error_code(error_number, std::generic_category()).message();
}

// openat2(2) with RESOLVE_NO_SYMLINKS, called directly: the C library the
// program is built against may predate it.
struct OpenHow {
  std::uint64_t flags;
  std::uint64_t mode;
  std::uint64_t resolve;
};
constexpr std::uint64_t kResolveNoSymlinks = 0x04;

// The directory at `path`, which holds no symbolic link since it was
// resolved: meeting one means a component was swapped since, so refuse it.
// Opened as a path only, which searching it needs, not reading it.
int open_resolved_directory(const std::string& path) {
  const int flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#ifdef SYS_openat2
  OpenHow how{static_cast<std::uint64_t>(flags), 0, kResolveNoSymlinks};
  const long opened = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
  if (opened >= 0 || (errno != ENOSYS && errno != EPERM)) {
    return static_cast<int>(opened);
  }
#endif
  // Older kernels: only the last component is checked.
  return ::open(path.c_str(), flags | O_NOFOLLOW);
}

}  // namespace

std::expected<FileToReplace, std::string> open_file_to_replace(const std::string& display_name,
                                                               const std::string& path,
                                                               PathResolution resolution) {
  std::filesystem::path resolved = path;
  if (resolution == PathResolution::FollowLinks) {
    std::error_code error;
    resolved = std::filesystem::canonical(path, error);
    if (error) {
      return std::unexpected(file_error(display_name, error.message()));
    }
  }
  FileToReplace file;
  file.display_name = display_name;
  file.name = resolved.filename().string();
  file.directory = FileDescriptor(open_resolved_directory(resolved.parent_path().string()));
  if (!file.directory.is_open()) {
    if (errno == ELOOP) {
      return std::unexpected(file_error(
          display_name, "a directory on its path became a symbolic link, left unchanged"));
    }
    return std::unexpected(file_error(display_name, system_error_text(errno)));
  }
  // Non-blocking, so that a FIFO is refused below instead of waiting for a writer.
  file.file = FileDescriptor(::openat(file.directory.get(), file.name.c_str(),
                                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.file.is_open()) {
    if (errno == ELOOP) {
      return std::unexpected(
          file_error(display_name, "became a symbolic link before it was read, left unchanged"));
    }
    return std::unexpected(file_error(display_name, system_error_text(errno)));
  }
  if (::fstat(file.file.get(), &file.status) != 0) {
    return std::unexpected(file_error(display_name, system_error_text(errno)));
  }
  if (S_ISDIR(file.status.st_mode)) {
    return std::unexpected(file_error(display_name, "is a directory"));
  }
  if (!S_ISREG(file.status.st_mode)) {
    return std::unexpected(file_error(display_name, "not a regular file, left unchanged"));
  }
  return file;
}

std::expected<std::string, std::string> read_file_to_replace(const FileToReplace& file) {
  std::expected<std::string, ReadError> content = read_to_end(file.file.get());
  if (!content) {
    return std::unexpected(file_error(file.display_name, read_error_text(content.error())));
  }
  return std::move(*content);
}

}  // namespace qor_cli
