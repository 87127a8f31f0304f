#include "fast_path/fast_parse.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "base/nesting_limit.hpp"
#include "fast_path/byte_classes.hpp"
#include "fast_path/query_name.hpp"
#include "fast_path/token_scan.hpp"
#include "tree/tree_builder.hpp"

// The rules that yield leaves or short runs of nodes are folded into their
// callers, so that a node costs its record and not a call.
#define ZAVURO_FAST_INLINE [[gnu::always_inline]] inline

namespace zavuro::fast_path {
namespace {

// Node indices need no check: the nodes that start at one position are a
// chain of ancestors (only EOI is empty), at most five long (selector,
// selector_single, XYZ, query_name, keyword), so a text of n bytes yields at
// most 5 n + 2 nodes, far below 2^32 for the inputs taken here. Larger ones
// are left to the engine, which checks as it goes.
constexpr std::size_t kLargestFastInput = std::size_t{1} << 29;

// Recursive descent over the grammar's rules, one function per rule that
// yields a node. Each function matches at the position, yielding its node and
// its descendants, or fails and leaves position and nodes as they were. Where
// the grammar tries alternatives in order, the functions try them in the same
// order, or choose by the next bytes where only one of them can match there.
// Recursion goes through statement and selector_list only, whose nesting is
// bounded by kMaxNestingDepth.
class Recognizer {
 public:
  explicit Recognizer(std::string_view input) : text_(input), nodes_(input.size()) {}

  bool file();
  bool var_value();

  enum class Step : std::uint8_t { statement, end, refused };
  // The next child of the file node (not the end of input) as a tree of its
  // own in `statement`, which holds the previous one's and is given back
  // emptied at the end or on refusal.
  Step next_statement(std::string_view input, std::optional<ParseTree>& statement);

  // Nesting passed kMaxNestingDepth: the grammar stops there, whatever follows.
  bool stopped() const { return stopped_; }

  // After file(): where the statements it accepted end.
  ResumePoint resume_point() const { return resume_; }

  ParseTree finish(std::string_view input) && { return std::move(nodes_).finish(input); }

 private:
  // A node opened and not yet closed, with its rule, so that closing it
  // need not read the rule back.
  struct OpenNode {
    std::uint32_t index;
    Rule rule;
  };
  OpenNode open(Rule rule, std::size_t start) {
    return OpenNode{nodes_.open(rule, static_cast<std::uint32_t>(start)), rule};
  }
  void close(OpenNode node, std::size_t end) {
    nodes_.close(node.index, node.rule, static_cast<std::uint32_t>(end));
  }
  void leaf(Rule rule, std::size_t start, std::size_t end) {
    nodes_.leaf(rule, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end));
  }

  // Undoes a rule that opened `node` at `start`.
  bool fail(OpenNode node, std::size_t start) {
    nodes_.truncate(node.index);
    at_ = start;
    return false;
  }

  void skip() { at_ = text_.skip_blanks_and_comments(at_); }
  bool take(char byte) {
    if (text_.at(at_) == static_cast<unsigned char>(byte)) {
      ++at_;
      return true;
    }
    return false;
  }
  bool word(Rule rule, std::string_view word) {
    if (!text_.starts_with(at_, word)) {
      return false;
    }
    leaf(rule, at_, at_ + word.size());
    at_ += word.size();
    return true;
  }

  ZAVURO_FAST_INLINE bool variable();
  ZAVURO_FAST_INLINE bool string();
  ZAVURO_FAST_INLINE bool quantity_single();
  ZAVURO_FAST_INLINE bool quantity_number();
  ZAVURO_FAST_INLINE bool quantity();
  ZAVURO_FAST_INLINE bool class_argument();
  ZAVURO_FAST_INLINE bool class_id_after(Rule department_rule, std::size_t start,
                                         std::size_t department_end);
  ZAVURO_FAST_INLINE bool query_argument();
  ZAVURO_FAST_INLINE bool call();
  [[gnu::noinline]] bool call_arguments(QueryName name, std::size_t parenthesis);
  ZAVURO_FAST_INLINE bool selector_single();
  bool selector();
  bool nested_statement();
  bool statement();
  bool nested_selector_list();
  bool selector_list();
  bool special_statement();
  bool var_assign();
  bool extern_decl();
  Step file_element();

  Text text_;
  std::size_t at_ = 0;
  std::size_t depth_ = 0;
  bool stopped_ = false;
  bool started_ = false;
  bool in_externs_ = true;
  ResumePoint resume_;
  TreeBuilder nodes_;
};

// "$" var_start var_continue*
ZAVURO_FAST_INLINE bool Recognizer::variable() {
  const unsigned char second = text_.at(at_ + 1);
  if (text_.at(at_) != '$' || !(in_class(second, kLetter) || second == '_')) {
    return false;
  }
  const std::size_t end = text_.run_end(at_ + 2, kNameChar);
  leaf(Rule::variable, at_, end);
  at_ = end;
  return true;
}

ZAVURO_FAST_INLINE bool Recognizer::string() {
  if (text_.at(at_) != '"') {
    return false;
  }
  const std::size_t closing = text_.string_text_end(at_ + 1);
  if (text_.at(closing) != '"') {
    return false;
  }
  leaf(Rule::string, at_, closing + 1);
  at_ = closing + 1;
  return true;
}

ZAVURO_FAST_INLINE bool Recognizer::quantity_single() {
  if (!text_.in(at_, kDigit)) {
    return false;
  }
  const std::size_t end = text_.run_end(at_, kDigit);
  leaf(Rule::quantity_single, at_, end);
  at_ = end;
  return true;
}

// quantity_many / quantity_single: a range when a '-' and a digit follow the
// first number, else the number alone.
ZAVURO_FAST_INLINE bool Recognizer::quantity_number() {
  if (!text_.in(at_, kDigit)) {
    return false;
  }
  const std::size_t first_end = text_.run_end(at_, kDigit);
  if (text_.at(first_end) != '-' || !text_.in(first_end + 1, kDigit)) {
    leaf(Rule::quantity_single, at_, first_end);
    at_ = first_end;
    return true;
  }
  const std::size_t second_end = text_.run_end(first_end + 1, kDigit);
  const OpenNode many = open(Rule::quantity_many, at_);
  leaf(Rule::quantity_single, at_, first_end);
  leaf(Rule::quantity_single, first_end + 1, second_end);
  close(many, second_end);
  at_ = second_end;
  return true;
}

ZAVURO_FAST_INLINE bool Recognizer::quantity() {
  const unsigned char first = text_.at(at_);
  if (!in_class(first, kDigit) && first != '$') {
    return false;
  }
  const std::size_t start = at_;
  const OpenNode node = open(Rule::quantity, start);
  if (!quantity_number() && !variable()) {
    return fail(node, start);
  }
  close(node, at_);
  return true;
}

// department_id " "* class_id / bad_department_id " "* class_id. A
// department_id takes up to four of [A-Z&]; a bad_department_id five letters
// or more, else one or two.
ZAVURO_FAST_INLINE bool Recognizer::class_argument() {
  const std::size_t start = at_;
  std::size_t department_end = start;
  while (department_end - start < 4 && text_.in(department_end, kDepartmentChar)) {
    ++department_end;
  }
  if (department_end - start >= 3 && class_id_after(Rule::department_id, start, department_end)) {
    return true;
  }
  const std::size_t letters_end = text_.run_end(start, kLetter);
  const std::size_t letters = letters_end - start;
  if (letters == 0) {
    return false;
  }
  return class_id_after(Rule::bad_department_id, start,
                        letters >= 5 ? letters_end : start + std::min<std::size_t>(letters, 2));
}

ZAVURO_FAST_INLINE bool Recognizer::class_id_after(Rule department_rule, std::size_t start,
                                                   std::size_t department_end) {
  std::size_t id = department_end;
  while (text_.at(id) == ' ') {
    ++id;
  }
  for (std::size_t digit = 0; digit < 4; ++digit) {
    if (!text_.in(id + digit, kDigit)) {
      return false;
    }
  }
  std::size_t end = id + 4;
  if (text_.at(end) == 'L') {
    ++end;
  }
  const OpenNode node = open(Rule::class_argument, start);
  leaf(department_rule, start, department_end);
  leaf(Rule::class_id, id, end);
  close(node, end);
  at_ = end;
  return true;
}

// string / variable / class_argument, told apart by their first byte.
ZAVURO_FAST_INLINE bool Recognizer::query_argument() {
  const unsigned char first = text_.at(at_);
  const std::size_t start = at_;
  const OpenNode node = open(Rule::query_argument, start);
  bool matched = false;
  if (first == '"') {
    matched = string();
  } else if (first == '$') {
    matched = variable();
  } else if (in_class(first, kLetter | kDepartmentChar)) {
    matched = class_argument();
  }
  if (!matched) {
    return fail(node, start);
  }
  close(node, at_);
  return true;
}

// XYZ: query_name "(" query_argument ("," query_argument)* ")".
ZAVURO_FAST_INLINE bool Recognizer::call() {
  const std::size_t start = at_;
  if (!text_.in(start, kNameChar)) {
    return false;
  }
  const QueryName name = query_name_at(text_, start);
  const std::size_t parenthesis = text_.skip_blanks_and_comments(name.end);
  if (text_.at(parenthesis) != '(') {
    return false;
  }
  return call_arguments(name, parenthesis);
}

// The rest of an XYZ whose name is `name` and whose "(" is at `parenthesis`.
bool Recognizer::call_arguments(QueryName name, std::size_t parenthesis) {
  const std::size_t start = at_;
  const OpenNode node = open(Rule::XYZ, start);
  const OpenNode name_node = open(Rule::query_name, start);
  leaf(name.rule, start, name.end);
  close(name_node, name.end);
  at_ = parenthesis + 1;
  skip();
  if (!query_argument()) {
    return fail(node, start);
  }
  while (true) {
    skip();
    if (take(',')) {
      skip();
      if (!query_argument()) {
        return fail(node, start);
      }
    } else if (take(')')) {
      break;
    } else {
      return fail(node, start);
    }
  }
  close(node, at_);
  return true;
}

// statement / variable / XYZ / class_argument, in this order.
ZAVURO_FAST_INLINE bool Recognizer::selector_single() {
  const unsigned char first = text_.at(at_);
  if (!in_class(first, kNameChar | kDepartmentChar) && first != '$') {
    return false;
  }
  const std::size_t start = at_;
  const OpenNode node = open(Rule::selector_single, start);
  bool matched = (first == 'S' || first == 'L') && nested_statement();
  if (stopped_) {
    return false;
  }
  matched = matched || variable() || call() || class_argument();
  if (!matched) {
    return fail(node, start);
  }
  close(node, at_);
  return true;
}

bool Recognizer::selector() {
  const std::size_t start = at_;
  const OpenNode node = open(Rule::selector, start);
  if (!(text_.at(start) == '[' ? nested_selector_list() : selector_single())) {
    return fail(node, start);
  }
  close(node, at_);
  return true;
}

// A level of nesting opens where the query's first word matches; one more
// than kMaxNestingDepth stops the grammar.
bool Recognizer::nested_statement() {
  if (!text_.starts_with(at_, "SELECT") && !text_.starts_with(at_, "LIMIT")) {
    return false;
  }
  if (depth_ == kMaxNestingDepth) {
    stopped_ = true;
    return false;
  }
  ++depth_;
  const bool matched = statement();
  --depth_;
  return matched;
}

// (select / limit) quantity from selector, the first word known to match.
bool Recognizer::statement() {
  const std::size_t start = at_;
  const OpenNode node = open(Rule::statement, start);
  if (!word(Rule::select, "SELECT")) {
    word(Rule::limit, "LIMIT");
  }
  skip();
  if (!quantity()) {
    return fail(node, start);
  }
  skip();
  if (!word(Rule::from, "FROM")) {
    return fail(node, start);
  }
  skip();
  if (!selector()) {
    return fail(node, start);
  }
  close(node, at_);
  return true;
}

bool Recognizer::nested_selector_list() {
  if (text_.at(at_) != '[') {
    return false;
  }
  if (depth_ == kMaxNestingDepth) {
    stopped_ = true;
    return false;
  }
  ++depth_;
  const bool matched = selector_list();
  --depth_;
  return matched;
}

// "[" selector_single ("," selector_single)* "]", the "[" known to match.
bool Recognizer::selector_list() {
  const std::size_t start = at_;
  const OpenNode node = open(Rule::selector_list, start);
  ++at_;
  skip();
  if (!selector_single()) {
    return fail(node, start);
  }
  while (true) {
    skip();
    if (take(',')) {
      skip();
      if (!selector_single()) {
        return fail(node, start);
      }
    } else if (take(']')) {
      break;
    } else {
      return fail(node, start);
    }
  }
  close(node, at_);
  return true;
}

// statement ":" (string / variable) (":" (quantity_single / variable))?
// Without a priority the node ends after the blanks and comments that follow
// the description, where the priority was looked for.
bool Recognizer::special_statement() {
  const unsigned char first = text_.at(at_);
  if (first != 'S' && first != 'L') {
    return false;
  }
  const std::size_t start = at_;
  const OpenNode node = open(Rule::special_statement, start);
  if (!nested_statement()) {
    return fail(node, start);
  }
  skip();
  if (!take(':')) {
    return fail(node, start);
  }
  skip();
  if (!string() && !variable()) {
    return fail(node, start);
  }
  skip();
  const std::size_t before_priority = at_;
  if (take(':')) {
    skip();
    if (!quantity_single() && !variable()) {
      at_ = before_priority;
    }
  }
  close(node, at_);
  return true;
}

// selector_list / XYZ / quantity_many / quantity_single / string /
// class_argument, in this order.
bool Recognizer::var_value() {
  const unsigned char first = text_.at(at_);
  const std::size_t start = at_;
  const OpenNode node = open(Rule::var_value, start);
  bool matched = false;
  if (first == '[') {
    matched = nested_selector_list();
  } else if (first == '"') {
    matched = string();
  } else {
    matched = call() || quantity_number() || class_argument();
  }
  if (!matched) {
    return fail(node, start);
  }
  close(node, at_);
  return true;
}

bool Recognizer::var_assign() {
  if (text_.at(at_) != '$') {
    return false;
  }
  const std::size_t start = at_;
  const OpenNode node = open(Rule::var_assign, start);
  if (!variable()) {
    return fail(node, start);
  }
  skip();
  if (!take('=')) {
    return fail(node, start);
  }
  skip();
  if (!var_value()) {
    return fail(node, start);
  }
  close(node, at_);
  return true;
}

bool Recognizer::extern_decl() {
  if (!text_.starts_with(at_, "extern")) {
    return false;
  }
  const std::size_t start = at_;
  const OpenNode node = open(Rule::extern_decl, start);
  at_ += 6;
  skip();
  if (!variable()) {
    return fail(node, start);
  }
  close(node, at_);
  return true;
}

// One element of (extern_decl ";")* ((var_assign / special_statement) ";")*
// with the blanks and comments after it, or, when none follows, whether the
// text ends there. The first call also skips the blanks the text starts with.
Recognizer::Step Recognizer::file_element() {
  if (!started_) {
    started_ = true;
    skip();
  }
  if (in_externs_) {
    const std::size_t start = at_;
    const std::size_t count = nodes_.size();
    if (extern_decl()) {
      skip();
      if (take(';')) {
        resume_ = ResumePoint{at_, true};
        skip();
        return Step::statement;
      }
      nodes_.truncate(count);
      at_ = start;
    }
    in_externs_ = false;
  }
  const std::size_t start = at_;
  const std::size_t count = nodes_.size();
  if (var_assign() || special_statement()) {
    skip();
    if (take(';')) {
      resume_ = ResumePoint{at_, false};
      skip();
      return Step::statement;
    }
    nodes_.truncate(count);
    at_ = start;
  }
  return stopped_ || at_ != text_.size() ? Step::refused : Step::end;
}

bool Recognizer::file() {
  const OpenNode node = open(Rule::file, 0);
  Step step = Step::statement;
  while ((step = file_element()) == Step::statement) {
  }
  if (step == Step::refused) {
    return false;
  }
  leaf(Rule::EOI, at_, at_);
  close(node, at_);
  return true;
}

Recognizer::Step Recognizer::next_statement(std::string_view input,
                                            std::optional<ParseTree>& statement) {
  if (statement) {
    nodes_ = TreeBuilder(std::move(*statement).take_nodes());
    statement.reset();
  }
  nodes_.truncate(0);
  const Step step = file_element();
  if (step == Step::statement) {
    statement.emplace(std::move(nodes_).finish(input));
    // Statements after this one start here at the earliest.
    text_.drop_before(at_);
  }
  return step;
}

}  // namespace

std::expected<ParseTree, FileRefusal> fast_parse_file(std::string_view input) {
  if (input.size() > kLargestFastInput) {
    return std::unexpected(FileRefusal{ResumePoint{}, false});
  }
  Recognizer recognizer(input);
  if (!recognizer.file() || recognizer.stopped()) {
    return std::unexpected(FileRefusal{recognizer.resume_point(), true});
  }
  return std::move(recognizer).finish(input);
}

class FileStatements::Reader {
 public:
  explicit Reader(std::string_view input) : input_(input), recognizer_(input) {}

  const ParseTree* next() {
    if (step_ != Recognizer::Step::statement) {
      return nullptr;
    }
    step_ = recognizer_.next_statement(input_, statement_);
    return statement_ ? &*statement_ : nullptr;
  }
  bool refused() const { return step_ == Recognizer::Step::refused; }
  ResumePoint resume_point() const { return recognizer_.resume_point(); }

 private:
  std::string_view input_;
  Recognizer recognizer_;
  std::optional<ParseTree> statement_;
  Recognizer::Step step_ = Recognizer::Step::statement;
};

FileStatements::FileStatements(std::string_view input) {
  if (input.size() <= kLargestFastInput) {
    reader_ = std::make_unique<Reader>(input);
  }
}

FileStatements::~FileStatements() = default;

const ParseTree* FileStatements::next() {
  return reader_ ? reader_->next() : nullptr;
}

FileRefusal FileStatements::refusal() const {
  if (!reader_) {
    return FileRefusal{ResumePoint{}, false};
  }
  return FileRefusal{reader_->resume_point(), true};
}

bool FileStatements::refused() const {
  return !reader_ || reader_->refused();
}

std::optional<ParseTree> fast_parse(Rule entry, std::string_view input) {
  if (entry == Rule::file) {
    auto tree = fast_parse_file(input);
    return tree ? std::optional<ParseTree>(std::move(*tree)) : std::nullopt;
  }
  if (entry != Rule::var_value || input.size() > kLargestFastInput) {
    return std::nullopt;
  }
  Recognizer recognizer(input);
  if (!recognizer.var_value() || recognizer.stopped()) {
    return std::nullopt;
  }
  return std::move(recognizer).finish(input);
}

}  // namespace zavuro::fast_path
