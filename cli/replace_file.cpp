#include "replace_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <filesystem>
#include <string_view>
#include <system_error>

namespace qor_cli {
namespace {

std::string failure(const std::string& path, std::string_view what, int error) {
  std::string message = "qor: ";
  message += path;
  message += ": ";
  message += what;
  message += ": ";
  message += std::strerror(error);
  return message;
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

}  // namespace

std::expected<void, std::string> replace_file(const std::string& path, std::string_view content) {
  // A symbolic link keeps pointing at the file, which gets the new text.
  std::error_code resolve_error;
  const std::filesystem::path target = std::filesystem::canonical(path, resolve_error);
  if (resolve_error) {
    return std::unexpected(failure(path, "cannot be resolved", resolve_error.value()));
  }
  struct stat original {};
  if (::stat(target.c_str(), &original) != 0) {
    return std::unexpected(failure(path, "cannot be examined", errno));
  }
  std::string hidden_name = ".";
  hidden_name += target.filename().string();
  hidden_name += ".qor-fmt-XXXXXX";
  std::string temporary = (target.parent_path() / hidden_name).string();
  const int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) {
    return std::unexpected(failure(path, "cannot create a temporary file beside it", errno));
  }
  int error = 0;
  if (::fchmod(descriptor, original.st_mode & 07777) != 0 || !write_all(descriptor, content) ||
      ::fsync(descriptor) != 0) {
    error = errno;
  }
  if (::close(descriptor) != 0 && error == 0) {
    error = errno;
  }
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) {
    error = errno;
  }
  if (error != 0) {
    ::unlink(temporary.c_str());
    return std::unexpected(failure(path, "cannot be rewritten", error));
  }
  return {};
}

}  // namespace qor_cli
