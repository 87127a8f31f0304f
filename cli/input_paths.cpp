/*
 * Turns command-line arguments into the list of inputs. Non-directories pass straight through; a
 * directory is walked recursively, stripped of what git ignores, sorted and freed of duplicates,
 * in that order. A file found this way carries two paths: the one shown to the user and the
 * resolved one. Problems are collected as text during the walk and written later, so one
 * unreadable directory does not stop the rest.
 */
#include "input_paths.hpp"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "git_ignored.hpp"
#include "input_text.hpp"
#include "output.hpp"

namespace qor_cli {
namespace {

namespace fs = std::filesystem;

// Compares whole path components, so /a/bc does not lie inside /a/b, as a string prefix would
// suggest. Both paths must be resolved beforehand, or a link or ".." would mislead it.
bool lies_inside(const fs::path& path, const fs::path& root) {
  auto [root_end, path_end] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return root_end == root.end();
}

struct Found {
  std::string argument;
  std::string resolved_path;
};

// Walks the directory `resolved` (shown as `shown`) below the resolved root
// `root`, collecting its *.qor files.
void walk(const fs::path& shown, const fs::path& resolved, const fs::path& root,
          std::vector<Found>& found, InputPaths& result) {
  std::error_code error;
  fs::directory_iterator entries(resolved, error);
  if (error) {
    result.errors.push_back("qor: " + shown.string() + ": " + error.message());
    return;
  }
  // A failed increment ends the loop and is reported after it; files found until then are kept.
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const fs::path& path = entries->path();
    if (path.filename().string().starts_with('.')) {
      continue;
    }
    const fs::path shown_path = shown / path.filename();
    std::error_code status_error;
    // Does not follow links, so a link to a directory is never walked into and cannot send the
    // recursion round in a circle.
    const fs::file_status status = entries->symlink_status(status_error);
    if (fs::is_directory(status)) {
      walk(shown_path, path, root, found, result);
      continue;
    }
    // The link's own name is what counts: a.qor pointing at b.txt inside the root is taken.
    if (path.extension() != ".qor") {
      continue;
    }
    if (fs::is_regular_file(status)) {
      found.push_back({shown_path.string(), path.string()});
      continue;
    }
    if (!fs::is_symlink(status)) {
      continue;
    }
    std::error_code resolve_error;
    const fs::path target = fs::canonical(path, resolve_error);
    if (resolve_error || !fs::is_regular_file(target, resolve_error)) {
      continue;
    }
    if (!lies_inside(target, root)) {
      result.skipped.push_back("qor: " + shown_path.string() + ": links to " + target.string() +
                               ", outside " + root.string() + ", skipped");
      continue;
    }
    found.push_back({shown_path.string(), target.string()});
  }
  if (error) {
    result.errors.push_back("qor: " + shown.string() + ": " + error.message());
  }
}

// Leaves out the files found below `directory` that git ignores there.
void drop_git_ignored(const std::string& directory, std::vector<Found>& found) {
  if (found.empty()) {
    return;
  }
  std::vector<std::string> paths;
  paths.reserve(found.size());
  for (const Found& file : found) {
    std::error_code absolute_error;
    const fs::path absolute = fs::absolute(file.argument, absolute_error);
    // Absolute, because git runs in the directory and would read src/a.qor, found below src, as
    // src/src/a.qor. Entry i belongs to found[i], which the filter below relies on.
    paths.push_back(absolute_error ? file.argument : absolute.string());
  }
  // A directory named on the command line is taken although git ignores
  // it, and then with all it holds.
  std::error_code error;
  std::string named = fs::absolute(directory, error).lexically_normal().string();
  if (named.size() > 1 && named.ends_with('/')) {
    named.pop_back();
  }
  if (!error) {
    paths.push_back(named);
  }
  const std::set<std::string> ignored = git_ignored(directory, paths);
  if (ignored.empty() || (!error && ignored.contains(named))) {
    return;
  }
  std::vector<Found> kept;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (!ignored.contains(paths[i])) {
      kept.push_back(std::move(found[i]));
    }
  }
  found = std::move(kept);
}

}  // namespace

InputPaths expand_input_paths(const std::vector<std::string>& arguments) {
  InputPaths result;
  for (const std::string& argument : arguments) {
    std::error_code error;
    // A path that is missing or cannot be examined is passed on like a file; its error comes when
    // it is opened.
    if (argument == kStandardInputArgument || !fs::is_directory(argument, error)) {
      result.inputs.push_back({argument, std::nullopt});
      continue;
    }
    const fs::path root = fs::canonical(argument, error);
    if (error) {
      result.errors.push_back("qor: " + argument + ": " + error.message());
      continue;
    }
    std::vector<Found> found;
    walk(argument, root, root, found, result);
    drop_git_ignored(argument, found);
    // Sorting before removing duplicates makes the result independent of directory order: if a.qor
    // links to b.qor beside it, the name a.qor is kept.
    std::sort(found.begin(), found.end(),
              [](const Found& left, const Found& right) { return left.argument < right.argument; });
    std::set<std::string> taken;
    for (Found& file : found) {
      if (taken.insert(file.resolved_path).second) {
        result.inputs.push_back({std::move(file.argument), std::move(file.resolved_path)});
      }
    }
  }
  return result;
}

void report_input_problems(const InputPaths& inputs, bool verbose) {
  for (const std::string& error : inputs.errors) {
    write_error_line(error);
  }
  if (verbose) {
    for (const std::string& skipped : inputs.skipped) {
      write_error_line(skipped);
    }
  }
}

}  // namespace qor_cli
