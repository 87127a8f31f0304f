#pragma once

#include <set>
#include <string>
#include <vector>

namespace qor_cli {

// Which of `paths` git ignores, asked of `git check-ignore` run in
// `directory`: the paths as given. Empty when git is not on PATH, when
// `directory` is not in a git work tree, or when git fails, so that the paths
// are then all taken. Files git tracks are not ignored.
std::set<std::string> git_ignored(const std::string& directory,
                                  const std::vector<std::string>& paths);

}  // namespace qor_cli
