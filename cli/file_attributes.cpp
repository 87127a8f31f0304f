/*
 * Copies ownership, mode and extended attributes from one open file to another, through
 * descriptors throughout. The attribute readers return the bare errno, so that the copying code
 * can let some failures pass and turn the rest into text. The first real failure ends the copy,
 * and changes made before it stay on the target.
 */
#include "file_attributes.hpp"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace qor_cli {
namespace {

std::string failure(std::string_view what, int error_number) {
  std::string message(what);
  message += ": ";
  message += std::strerror(error_number);
  return message;
}

bool unsupported(int error_number) {
  return error_number == ENOTSUP || error_number == ENOSYS;
}

// The value of one extended attribute, or the errno of the failure.
std::expected<std::vector<char>, int> attribute_value(int descriptor, const char* name) {
  for (;;) {
    // A size of zero asks only how long the value is.
    const ssize_t size = ::fgetxattr(descriptor, name, nullptr, 0);
    if (size < 0) {
      return std::unexpected(errno);
    }
    std::vector<char> value(static_cast<std::size_t>(size));
    const ssize_t read = ::fgetxattr(descriptor, name, value.data(), value.size());
    if (read >= 0) {
      // The value may have shrunk between the two calls: if 20 bytes were announced and 12 read,
      // 12 are kept.
      value.resize(static_cast<std::size_t>(read));
      return value;
    }
    if (errno != ERANGE) {  // ERANGE: it grew in between; ask again
      return std::unexpected(errno);
    }
  }
}

std::expected<std::vector<char>, int> attribute_names(int descriptor) {
  for (;;) {
    const ssize_t size = ::flistxattr(descriptor, nullptr, 0);
    if (size < 0) {
      return std::unexpected(errno);
    }
    std::vector<char> names(static_cast<std::size_t>(size));
    const ssize_t listed = ::flistxattr(descriptor, names.data(), names.size());
    if (listed >= 0) {
      names.resize(static_cast<std::size_t>(listed));
      return names;
    }
    if (errno != ERANGE) {
      return std::unexpected(errno);
    }
  }
}

std::expected<void, std::string> copy_extended_attributes(int from, int to) {
  std::expected<std::vector<char>, int> names = attribute_names(from);
  if (!names) {
    // A source without attribute support has none to lose. A target that refuses an attribute is
    // still an error below.
    if (unsupported(names.error())) {
      return {};
    }
    return std::unexpected(failure("extended attributes", names.error()));
  }
  for (std::size_t start = 0; start < names->size();) {
    const char* name = names->data() + start;
    // The list holds names that each end in a null byte. For user.a and user.b, start goes 0, 7,
    // 14 and the loop ends.
    start += std::strlen(name) + 1;
    std::expected<std::vector<char>, int> value = attribute_value(from, name);
    if (!value) {
      if (value.error() == ENODATA) {  // removed since it was listed
        continue;
      }
      return std::unexpected(failure(std::string("extended attribute ") + name, value.error()));
    }
    // A new file may already carry the same value (a security label, an
    // inherited ACL); setting it again could need a privilege for nothing.
    if (std::expected<std::vector<char>, int> present = attribute_value(to, name);
        present && *present == *value) {
      continue;
    }
    // Also reached when the target's value could not be read. Flags of 0 create the attribute or
    // replace it.
    if (::fsetxattr(to, name, value->data(), value->size(), 0) != 0) {
      return std::unexpected(failure(std::string("extended attribute ") + name, errno));
    }
  }
  return {};
}

}  // namespace

std::expected<void, std::string> copy_file_attributes(int from, const struct stat& from_status,
                                                      int to) {
  struct stat to_status{};
  if (::fstat(to, &to_status) != 0) {
    return std::unexpected(failure("owner and group", errno));
  }
  // Matching ownership skips the call, which could need a privilege.
  if ((to_status.st_uid != from_status.st_uid || to_status.st_gid != from_status.st_gid) &&
      ::fchown(to, from_status.st_uid, from_status.st_gid) != 0) {
    return std::unexpected(failure("owner and group", errno));
  }
  // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100644 becomes
  // 0644.
  if (::fchmod(to, from_status.st_mode & 07777) != 0) {
    return std::unexpected(failure("permissions", errno));
  }
  return copy_extended_attributes(from, to);
}

}  // namespace qor_cli
