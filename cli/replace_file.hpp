#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace qor_cli {

// Replaces the content of the file at `path` by `content` through a temporary
// file in the same directory, renamed over it once completely written, so the
// file holds either its old or its new text whatever happens. The file keeps
// its permission bits. The error is one line for the user.
std::expected<void, std::string> replace_file(const std::string& path, std::string_view content);

}  // namespace qor_cli
