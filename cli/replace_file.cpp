#include "replace_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "file_attributes.hpp"
#include "interrupt_cleanup.hpp"
#include "temporary_file.hpp"

namespace qor_cli {
namespace {

constexpr unsigned kRenameExchange = 1U << 1;

std::string refusal(const FileToReplace& file, std::string_view what) {
  std::string message = "qor: ";
  message += file.display_name;
  message += ": ";
  message += what;
  return message;
}

std::string failure(const FileToReplace& file, std::string_view what, int error) {
  std::string message = refusal(file, what);
  message += ": ";
  message += std::strerror(error);
  return message;
}

std::string changed(const FileToReplace& file) {
  return refusal(file, "changed while being formatted, left unchanged");
}

bool write_all(int descriptor, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(descriptor, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Same file, same size, same modification time to the nanosecond.
bool same_version(const struct stat& now, const struct stat& then) {
  return now.st_dev == then.st_dev && now.st_ino == then.st_ino && now.st_size == then.st_size &&
         now.st_mtim.tv_sec == then.st_mtim.tv_sec && now.st_mtim.tv_nsec == then.st_mtim.tv_nsec;
}

// The modification time moves in coarse ticks, so a write in place soon after
// another can keep it: compare the bytes too.
bool holds_text(int descriptor, std::string_view text) {
  char buffer[1 << 16];
  off_t offset = 0;
  for (;;) {
    const ssize_t count = ::pread(descriptor, buffer, sizeof buffer, offset);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return count == 0 && text.empty();
    }
    const auto size = static_cast<std::size_t>(count);
    if (size > text.size() || std::memcmp(buffer, text.data(), size) != 0) {
      return false;
    }
    text.remove_prefix(size);
    offset += count;
  }
}

// Whether the file read is still there under its name, as it was read.
bool still_as_read(const FileToReplace& file, std::string_view read_text) {
  struct stat now{};
  struct stat named{};
  return ::fstat(file.file.get(), &now) == 0 && same_version(now, file.status) &&
         ::fstatat(file.directory.get(), file.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         same_version(named, file.status) && holds_text(file.file.get(), read_text);
}

// renameat2(2) with RENAME_EXCHANGE, called directly: the C library the
// program is built against may predate it.
int exchange_names(int directory, const char* first, const char* second) {
#ifdef SYS_renameat2
  return static_cast<int>(
      ::syscall(SYS_renameat2, directory, first, directory, second, kRenameExchange));
#else
  errno = ENOSYS;
  return -1;
#endif
}

// Puts the temporary in the file's place. Exchanging the two names shows what
// the temporary replaced: if that is not the file read, an editor saved in
// the meantime, and exchanging back restores its save.
std::expected<void, std::string> put_in_place(const FileToReplace& file, TemporaryFile& temporary) {
  const int directory = file.directory.get();
  const char* name = file.name.c_str();
  const char* temporary_name = temporary.name().c_str();
  const InterruptsHeld held;
  if (exchange_names(directory, temporary_name, name) == 0) {
    struct stat replaced{};
    struct stat now{};
    if (::fstatat(directory, temporary_name, &replaced, AT_SYMLINK_NOFOLLOW) == 0 &&
        same_version(replaced, file.status) && ::fstat(file.file.get(), &now) == 0 &&
        same_version(now, file.status)) {
      ::unlinkat(directory, temporary_name, 0);
      temporary.keep();
      return {};
    }
    if (exchange_names(directory, temporary_name, name) != 0) {
      // The newer version stays where it is rather than be lost.
      temporary.keep();
      return std::unexpected(refusal(
          file, "changed while being formatted; its newer version is now " + temporary.name()));
    }
    return std::unexpected(changed(file));
  }
  // Some file systems cannot exchange; a plain rename is what they offer.
  if (errno != EINVAL && errno != ENOSYS && errno != EPERM) {
    return std::unexpected(failure(file, "cannot be rewritten", errno));
  }
  if (::renameat(directory, temporary_name, directory, name) != 0) {
    return std::unexpected(failure(file, "cannot be rewritten", errno));
  }
  temporary.keep();
  return {};
}

void sync_directory(int directory) {
  const int readable = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (readable >= 0) {
    ::fsync(readable);
    ::close(readable);
  }
}

}  // namespace

std::expected<void, std::string> replace_file(const FileToReplace& file, std::string_view read_text,
                                              std::string_view content) {
  if (file.status.st_nlink > 1) {
    return std::unexpected(
        refusal(file, "has " + std::to_string(file.status.st_nlink) +
                          " hard links, which replacing it would break; left unchanged"));
  }
  if ((file.status.st_mode & S_IWUSR) == 0) {
    return std::unexpected(refusal(file, "is read-only, left unchanged"));
  }
  TemporaryFile temporary(file.directory.get());
  if (!temporary.is_open()) {
    return std::unexpected(failure(file, "cannot create a temporary file beside it", errno));
  }
  if (std::expected<void, std::string> copied =
          copy_file_attributes(file.file.get(), file.status, temporary.descriptor());
      !copied) {
    return std::unexpected(refusal(file, "cannot keep its " + copied.error() + ", left unchanged"));
  }
  int error = 0;
  if (!write_all(temporary.descriptor(), content) || ::fsync(temporary.descriptor()) != 0) {
    error = errno;
  }
  if (const int close_error = temporary.close(); error == 0) {
    error = close_error;
  }
  if (error != 0) {
    return std::unexpected(failure(file, "cannot be rewritten", error));
  }
  if (!still_as_read(file, read_text)) {
    return std::unexpected(changed(file));
  }
  if (std::expected<void, std::string> placed = put_in_place(file, temporary); !placed) {
    return placed;
  }
  sync_directory(file.directory.get());
  return {};
}

}  // namespace qor_cli
