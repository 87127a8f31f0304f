/*
 * Takes a document apart with `statement_spans` and parses and builds one statement at a time, so
 * that an error in one does not hide errors in the next. Each span goes through `check`, which
 * parses it, then `build`, which hands the tree to the one `StatementBuilder` shared by the whole
 * document, then, on failure, `report`, which moves the error to document offsets. Bindings, the
 * set of unknown variables and the flag for being among externs carry over from statement to
 * statement, so spans must be checked in document order.
 */
#include "all_errors/statement_checks.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "all_errors/error_relocation.hpp"
#include "all_errors/statement_spans.hpp"
#include "base/internal_fault.hpp"
#include "parser/statement_builder.hpp"
#include "tree/parse_tree.hpp"

namespace zavuro {
namespace {

// A statement after the first is parsed behind one of these, so that the
// grammar sees it where the document has it: after a statement (a failure at
// the very start of the input is reported differently), and after an
// assignment or requirement, where an `extern` is out of place.
constexpr std::string_view kAmongExternsPrefix = "extern $a;";
// Both prefixes are exactly one statement long, because `check` drops exactly one child of the
// parsed file to get past them.
constexpr std::string_view kAfterExternsPrefix = "$a=1;";

// `is_transparent`, together with `std::equal_to<>`, lets a `NameSet` be searched with a
// `string_view` without building a `std::string` for each lookup.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const {
    return std::hash<std::string_view>{}(name);
  }
};
using NameSet = std::unordered_set<std::string, NameHash, std::equal_to<>>;

// Looks at the first child only, which is where an assignment has its target. A statement that
// starts with anything but a variable gives an empty name.
std::string_view variable_of(const ParseNode& statement) {
  for (ParseNode child : statement.children()) {
    if (child.rule() == Rule::variable) {
      return child.text();
    }
    break;
  }
  return {};
}

// Whether the statement reads a variable named in `unknown` (an assignment's
// target is written, not read).
bool reads_unknown(const ParseNode& statement, const NameSet& unknown) {
  if (unknown.empty()) {
    return false;
  }
  const ParseTree& tree = statement.tree();
  const NodeStore& nodes = tree.nodes();
  std::uint32_t index = statement.index() + 1;
  if (statement.rule() == Rule::var_assign) {
    // The target is the first child; skip its subtree.
    index = nodes.subtree_end(index);
  }
  // A subtree's nodes lie next to each other in the store, so a flat scan up to `subtree_end`
  // visits the whole statement without recursion. For an assignment of `$x` whose value mentions
  // `$x`, the scan starts after the target and still finds the second one.
  for (; index < nodes.subtree_end(statement.index()); ++index) {
    if (nodes.rule(index) == Rule::variable && unknown.contains(ParseNode(&tree, index).text())) {
      return true;
    }
  }
  return false;
}

// Good for one `run`, which moves the errors out. The builder is given the size of the whole text
// plus that of the externals, although it sees only one statement at a time.
class StatementChecker {
 public:
  StatementChecker(std::string_view text, ExternalValues externals, std::size_t external_text_bytes,
                   UnprovidedExterns unprovided, std::size_t minimum_expansion_limit)
      : text_(text),
        unprovided_(unprovided),
        builder_(std::move(externals), text.size() + external_text_bytes, minimum_expansion_limit),
        relocator_(text) {}

  StatementErrors run() {
    const std::vector<StatementSpan> spans = statement_spans(text_);
    for (std::size_t index = 0; index < spans.size() && !stopped_; ++index) {
      check(spans[index], index);
    }
    return StatementErrors{std::move(errors_), unknown_externs_};
  }

 private:
  void check(StatementSpan span, std::size_t index) {
    const std::string_view statement_text = text_.substr(span.begin, span.end - span.begin);
    std::string prefixed;
    std::string_view input = statement_text;
    std::size_t offset = 0;
    // Only the span at byte 0 is parsed as it stands. For the others `offset` is the prefix
    // length: behind `$a=1;` it is 5, so byte 5 of `input` is byte `span.begin` of the document.
    // `relocate` relies on this pair.
    if (span.begin > 0) {
      const std::string_view prefix = in_externs_ ? kAmongExternsPrefix : kAfterExternsPrefix;
      prefixed.reserve(prefix.size() + statement_text.size());
      prefixed += prefix;
      prefixed += statement_text;
      input = prefixed;
      offset = prefix.size();
    }
    auto parsed = parse_document_tree(input);
    if (!parsed) {
      // A syntax error leaves the builder, the unknown names and `in_externs_` as they were, and
      // the loop in `run` goes on to the next span.
      report(parsed.error(), span, index, offset, std::nullopt);
      return;
    }
    const ParseTree tree = std::move(*parsed);
    if (tree.top_level().empty()) {
      throw InternalFault("a parsed statement has no file node");
    }
    const ParseNode file = *tree.top_level().begin();
    bool skipped_prefix = offset == 0;
    for (ParseNode child : file.children()) {
      // The prefix's own statement is passed over without being built, so its `$a` is never bound
      // in the document's state.
      if (!skipped_prefix) {
        skipped_prefix = true;
        continue;
      }
      build(child, span, index, offset);
    }
  }

  void build(const ParseNode& statement, StatementSpan span, std::size_t index,
             std::size_t offset) {
    const Rule rule = statement.rule();
    // This must come before the test for `extern_decl`: the end-of-input node is no statement, and
    // counting it as one would end the run of externs after the first, so that a second `extern`
    // would be parsed behind an assignment.
    if (rule == Rule::EOI) {
      return;
    }
    if (rule != Rule::extern_decl) {
      in_externs_ = false;
    }
    const std::string_view name = variable_of(statement);
    if (rule == Rule::extern_decl && unprovided_ == UnprovidedExterns::Unknown &&
        !builder_.has_external(name)) {
      // The declaration is not built, as that would be an error without a value. The set stores
      // its own copy of the name, which has to outlast this statement's input.
      unknown_.emplace(name);
      unknown_externs_ = true;
      return;
    }
    const bool reads_unknown_variable = reads_unknown(statement, unknown_);
    auto built = builder_.build(statement, requirements_);
    // Only the errors matter here, so what was built is dropped at once, whether the build
    // succeeded or not, and does not pile up over a long document.
    requirements_.requirements.clear();
    if (built) {
      if (rule == Rule::var_assign) {
        // A successful assignment gives the variable a known value, so later statements that read
        // it are reported again.
        forget_unknown(name);
      }
      return;
    }
    if (reads_unknown_variable) {
      if (rule == Rule::var_assign) {
        // If `$x` had a value and is now assigned from an unknown variable, the old value no
        // longer holds. It leaves the builder and `$x` joins the unknown names, so a later failure
        // in a statement reading `$x` is also kept quiet.
        builder_.forget(name);
        unknown_.emplace(name);
      }
      return;
    }
    report(built.error(), span, index, offset, rule);
    // Read after the report, so the error that used up the expansion limit is itself in the list,
    // and `run` then checks no further span.
    stopped_ = builder_.expansion_exhausted();
  }

  void forget_unknown(std::string_view name) {
    if (auto found = unknown_.find(name); found != unknown_.end()) {
      unknown_.erase(found);
    }
  }

  void report(const QORError& error, StatementSpan span, std::size_t index, std::size_t offset,
              std::optional<Rule> built_as) {
    errors_.push_back(
        StatementError{relocator_.relocate(error, span, offset), index, span, built_as});
  }

  std::string_view text_;
  UnprovidedExterns unprovided_;
  StatementBuilder builder_;
  ErrorRelocator relocator_;
  QORQueryFile requirements_;
  NameSet unknown_;
  // True until a statement other than an `extern` has parsed; it picks the prefix for the next
  // span.
  bool in_externs_ = true;
  bool stopped_ = false;
  bool unknown_externs_ = false;
  std::vector<StatementError> errors_;
};

}  // namespace

StatementErrors statement_errors(std::string_view text, ExternalValues externals,
                                 std::size_t external_text_bytes, UnprovidedExterns unprovided,
                                 std::size_t minimum_expansion_limit) {
  return StatementChecker(text, std::move(externals), external_text_bytes, unprovided,
                          minimum_expansion_limit)
      .run();
}

}  // namespace zavuro
