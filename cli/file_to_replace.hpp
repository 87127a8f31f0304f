#pragma once

#include <sys/stat.h>

#include <expected>
#include <string>

#include "file_descriptor.hpp"

namespace qor_cli {

// A file opened to be read and then replaced: the directory that holds it,
// its name there and its status when it was opened. Everything that follows
// goes through these descriptors, never through the path again, so a name
// swapped for a link afterwards is not followed.
struct FileToReplace {
  std::string display_name;
  FileDescriptor directory;
  std::string name;
  FileDescriptor file;
  struct stat status{};
};

// How the path of a file to replace is to be taken.
enum class PathResolution {
  // Named by the user: a symbolic link is followed, once, here.
  FollowLinks,
  // Already resolved (found in a directory walk): any link is refused.
  AlreadyResolved,
};

// Opens the file at `path` (named `display_name` in messages) without
// blocking and refuses anything but a regular file. The error is one line:
// "qor: NAME: what went wrong".
std::expected<FileToReplace, std::string> open_file_to_replace(const std::string& display_name,
                                                               const std::string& path,
                                                               PathResolution resolution);

// The file's whole content, read through its descriptor and no larger than
// the parser takes; the error is one line as above.
std::expected<std::string, std::string> read_file_to_replace(const FileToReplace& file);

}  // namespace qor_cli
