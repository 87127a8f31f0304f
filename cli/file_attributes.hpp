#pragma once

#include <sys/stat.h>

#include <expected>
#include <string>

namespace qor_cli {

// Gives the file open at `to` the owner, group, permission bits and extended
// attributes (ACLs among them) of the file open at `from`, whose status is
// `from_status`. The owner and group come first: changing them clears the
// set-id bits, which the mode then sets again. The error says what could not
// be kept, for "qor: NAME: cannot keep its ...".
std::expected<void, std::string> copy_file_attributes(int from, const struct stat& from_status,
                                                      int to);

}  // namespace qor_cli
