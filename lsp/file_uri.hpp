#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qor_lsp {

// The local path a "file://" URI names (percent escapes decoded, an empty or
// "localhost" authority only); none for any other URI.
std::optional<std::string> file_uri_path(std::string_view uri);

// The directory of a path: everything before its last '/' ("/" for a file at
// the root).
std::string parent_directory(std::string_view path);

}  // namespace qor_lsp
