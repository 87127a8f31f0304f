/*
 * Turns file URIs into local paths and cuts a path down to its directory. A URI with another
 * scheme or host gives no path.
 */
#include "file_uri.hpp"

namespace qor_lsp {
namespace {

std::optional<int> hex_value(char digit) {
  if (digit >= '0' && digit <= '9') {
    return digit - '0';
  }
  if (digit >= 'a' && digit <= 'f') {
    return digit - 'a' + 10;
  }
  if (digit >= 'A' && digit <= 'F') {
    return digit - 'A' + 10;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> file_uri_path(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.size() < kScheme.size() || uri.substr(0, kScheme.size()) != kScheme) {
    return std::nullopt;
  }
  uri.remove_prefix(kScheme.size());
  const std::size_t path_start = uri.find('/');
  if (path_start == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view authority = uri.substr(0, path_start);
  if (!authority.empty() && authority != "localhost") {
    return std::nullopt;
  }
  uri.remove_prefix(path_start);
  std::string path;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    // The cut is made on raw characters, before decoding, so an escaped %23 still puts a '#' into
    // the path.
    if (uri[i] == '?' || uri[i] == '#') {
      break;
    }
    // %41 gives 4 * 16 + 1 = 65, the letter A; a broken or cut-off escape such as %4 at the end is
    // kept as written.
    if (uri[i] == '%' && i + 2 < uri.size()) {
      const std::optional<int> high = hex_value(uri[i + 1]);
      const std::optional<int> low = hex_value(uri[i + 2]);
      if (high && low) {
        path += static_cast<char>(*high * 16 + *low);
        i += 2;
        continue;
      }
    }
    path += uri[i];
  }
  // A decoded %00 would end the path early in C file calls.
  if (path.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  return path;
}

std::string parent_directory(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) {
    return ".";
  }
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

}  // namespace qor_lsp
