#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string_view>

#include "tree/parse_tree.hpp"
#include "tree/rule.hpp"

namespace zavuro::fast_path {

// The tree the grammar gives `input` from Rule::file or Rule::var_value, by a
// hand-written recognizer: the same nodes in the same order. std::nullopt when
// the grammar would not match, when nesting passes kMaxNestingDepth, or for
// any other entry rule; the grammar's engine then decides and explains. Needs
// the stack that parse() guarantees.
std::optional<ParseTree> fast_parse(Rule entry, std::string_view input);

// Where the grammar can be asked why a `file` was refused without reading the
// statements the recognizer accepted: just after the ";" of the last of them
// (0 when it accepted none), and whether all of them declare externs.
struct ResumePoint {
  std::size_t offset = 0;
  bool after_externs = false;
};

// What the recognizer made of a `file`: its tree, or where to resume. Texts
// the recognizer does not take (see fast_parse) resume at 0 with `decided`
// false: the engine must then decide them from the start.
struct FileRefusal {
  ResumePoint resume;
  bool decided = true;
};
std::expected<ParseTree, FileRefusal> fast_parse_file(std::string_view input);

}  // namespace zavuro::fast_path
