#pragma once

#include <cstddef>
#include <expected>
#include <memory>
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

namespace zavuro::fast_path {

// A document's statements one at a time, as fast_parse_file would give them:
// each child of the file node but the end of input, as a tree of its own
// whose one top-level node it is. Only one of them is held at a time, so a
// reader that builds each statement as it comes never holds the whole tree.
class FileStatements {
 public:
  explicit FileStatements(std::string_view input);
  ~FileStatements();
  FileStatements(const FileStatements&) = delete;
  FileStatements& operator=(const FileStatements&) = delete;

  // The next statement, valid until the next call; nullptr at the end of the
  // document or when the recognizer refuses it.
  const ParseTree* next();

  // After next() gave nullptr: whether the document was refused (or never
  // taken), and then where to resume as fast_parse_file would say.
  bool refused() const;
  FileRefusal refusal() const;

 private:
  class Reader;
  std::unique_ptr<Reader> reader_;
};

}  // namespace zavuro::fast_path
