#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "file_to_replace.hpp"

namespace qor_cli {

// Replaces `file`, whose content was `read_text`, by one holding `content`:
// a temporary file in the same directory, with the original's owner, group,
// permission bits and extended attributes, completely written and then
// renamed over it, so the file holds either its old or its new text whatever
// happens. Refuses a file with more than one link (replacing it would break
// them) or that its owner may not write, and leaves alone a file that changed
// or was replaced since it was read (an editor's save). The error is one
// line for the user.
std::expected<void, std::string> replace_file(const FileToReplace& file, std::string_view read_text,
                                              std::string_view content);

}  // namespace qor_cli
