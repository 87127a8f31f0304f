/*
 * Compares the pass that collects every error of a document with the parser that stops at its
 * first. Hand-written documents pin exact positions, messages and order. Generated documents,
 * broken statement by statement from a seed, are then checked against `parse_file`: the first
 * error directly, a later one after the failures before it are taken out of the text. The helpers
 * shorten errors to one line or strip what depends on the surrounding text, and the last tests
 * bound running time and stack use.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "all_errors/all_errors.hpp"
#include "all_errors/statement_checks.hpp"
#include "all_errors/statement_spans.hpp"
#include "document_generator.hpp"
#include "parser/error.hpp"
#include "parser/pipeline.hpp"
#include "small_stack.hpp"

namespace zavuro {

// GoogleTest finds this by argument-dependent lookup, which does not look into the unnamed
// namespace below, so it has to stand outside it. An absent end prints as the start, and an absent
// continued line prints like an empty one.
void PrintTo(const QORError& error, std::ostream* out) {
  *out << report_text(error);
  for (const ErrorLink& link : error.links()) {
    if (const auto* located = std::get_if<LocatedLink>(&link)) {
      const Diagnostic& at = located->diagnostic;
      *out << "\n@" << at.start << "-" << at.end.value_or(at.start) << " " << at.start_line << ":"
           << at.start_column << "-" << at.end_line << ":" << at.end_column << " [" << at.line
           << "] [" << at.continued_line.value_or("") << "]";
    }
  }
}

namespace {

// "LINE:COLUMN message" of an error's innermost located link, the stretch's
// end added as "-LINE:COLUMN"; the innermost link's text for an error
// without one.
std::string brief(const QORError& error) {
  // Links run from the outermost to the innermost, so walking backwards meets the innermost
  // located link first.
  for (auto link = error.links().rbegin(); link != error.links().rend(); ++link) {
    if (const auto* located = std::get_if<LocatedLink>(&*link)) {
      const Diagnostic& at = located->diagnostic;
      std::string text = std::to_string(at.start_line);
      text += ':';
      text += std::to_string(at.start_column);
      // An error at a point has no end: `2:6 expected var_value` is such a point, `1:7-1:12
      // undefined variable` a stretch.
      if (at.end) {
        text += '-';
        text += std::to_string(at.end_line);
        text += ':';
        text += std::to_string(at.end_column);
      }
      text += ' ';
      text += at.message;
      return text;
    }
  }
  // `back()` needs an error with at least one link; an error such as a number too large for its
  // type arrives here with no position.
  return display_text(error.links().back());
}

std::vector<std::string> briefs(const std::vector<QORError>& errors) {
  std::vector<std::string> result;
  for (const QORError& error : errors) {
    result.push_back(brief(error));
  }
  return result;
}

// Uses EXPECT because the ASSERT macros return without a value and so cannot stand in a function
// that returns one. After a failed parse the caller gets an empty string value and the test is
// already marked as failed.
VarValue value_of(std::string_view text) {
  auto value = parse_var_value(text);
  EXPECT_TRUE(value.has_value());
  return value ? std::move(*value) : VarValue{std::string()};
}

// One document and the `briefs` wanted from it, in order; an empty list means the document has no
// errors in that mode.
struct MultiErrorCase {
  std::string_view name;
  std::string_view text;
  UnprovidedExterns unprovided;
  std::vector<std::string> expected;
};

TEST(AllErrors, MultiErrorDocuments) {
  constexpr auto kError = UnprovidedExterns::Error;
  constexpr auto kUnknown = UnprovidedExterns::Unknown;
  const std::vector<MultiErrorCase> cases = {
      {"valid", "$a = 1;\nSELECT $a FROM [MATH 1234] : \"x\";", kError, {}},
      {"semantic then syntax",
       "$x = [$nope];\nSELECT 1 FROM [MATH 1234] : \"x\"\n$y = 2;\n",
       kError,
       {"2:16 expected variable, XYZ, or statement", "1:7-1:12 undefined variable `$nope`"}},
      // The library stops at the syntax error; the statements before it are
      // checked afterwards.
      {"syntax then semantic",
       "$x = [$nope];\n$y = ;\nSELECT 1 FROM $x : \"x\";",
       kError,
       {"2:6 expected var_value", "1:7-1:12 undefined variable `$nope`",
        "3:15-3:17 undefined variable `$x`"}},
      {"misplaced extern",
       "$a = 1;\nextern $b;\nSELECT 1 FROM [$b] : \"x\";",
       kError,
       {"2:1 expected EOI, variable, or statement", "3:16-3:18 undefined variable `$b`"}},
      {"a binding stays, a failed statement binds nothing",
       "$a = [MATH 1234];\n$a = [$nope];\n$b = [$c];\nSELECT 1 FROM $a : \"x\";\n"
       "SELECT 1 FROM $b : \"y\";",
       kError,
       {"2:7-2:12 undefined variable `$nope`", "3:7-3:9 undefined variable `$c`",
        "5:15-5:17 undefined variable `$b`"}},
      {"an error without a location",
       "SELECT 99999 FROM [MATH 1234] : \"x\";\nSELECT 1 FROM $z : \"y\";",
       kError,
       {"number too large to fit in target type", "2:15-2:17 undefined variable `$z`"}},
      {"CRLF line ends",
       "$a = ;\r\n\r\n  SELECT 1 FROM $a : \"x\";\r\n$b = [\r\n  $c];",
       kError,
       {"1:6 expected var_value", "3:17-3:19 undefined variable `$a`",
        "5:3-5:5 undefined variable `$c`"}},
      {"a missing ';' merges two statements",
       "$a = 1\n$b = 2;\nSELECT 1 FROM [$b] : \"x\";",
       kError,
       {"1:6 expected quantity_many, XYZ, or selector_list", "3:16-3:18 undefined variable `$b`"}},
      {"a ';' in a string or a comment ends no statement",
       "$s = \"a;b\"; // c;d\nSELECT 1 FROM [$t] : $s;\n$u = \"open;\nSELECT 2 FROM [$u] : \"y\";",
       kError,
       {"3:6 expected var_value", "2:16-2:18 undefined variable `$t`"}},
      {"an unprovided extern is an error by default",
       "extern $u;\n$v = [$u];\nSELECT 1 FROM [$w] : \"x\";",
       kError,
       {"1:8-1:10 extern variable `$u` was declared but not provided by the caller",
        "2:7-2:9 undefined variable `$u`", "3:16-3:18 undefined variable `$w`"}},
      {"unknown externs and what they taint",
       "extern $u;\n$v = [$u, $nope];\n$w = [$v];\nSELECT 1 FROM [$w] : \"x\";\n"
       "$u = [$gone];\nSELECT 1 FROM [$k] : \"y\";",
       kUnknown,
       {"5:7-5:12 undefined variable `$gone`", "6:16-6:18 undefined variable `$k`"}},
      {"an assignment makes an unknown variable known",
       "extern $u;\n$u = 1;\nSELECT 1 FROM [$u] : \"x\";",
       kUnknown,
       {"3:16-3:18 expected selector, found quantity (`$u`)"}},
      {"a tainted target loses its old value",
       "extern $u;\n$a = 1;\n$a = [$u];\nSELECT 1 FROM [$a] : \"x\";",
       kUnknown,
       {}},
      {"syntax errors are reported with unknown externs",
       "extern $u;\nSELECT 1 FROM [$u] : \"x\"\n",
       kUnknown,
       {"2:16 expected statement"}},
  };
  for (const MultiErrorCase& test : cases) {
    SCOPED_TRACE(test.name);
    // Whole lists are compared, so an extra error, a missing one or a changed order fails the
    // case.
    EXPECT_EQ(briefs(all_document_errors(test.text, {}, 0, {test.unprovided})), test.expected);
  }
}

TEST(AllErrors, ProvidedExternsAreBoundInEitherMode) {
  const ExternalValues externals = {{"$e", value_of("[MATH 1234]")}};
  const std::string_view text = "extern $e;\nSELECT 1 FROM $e : \"x\";\nSELECT 1 FROM $e : 7;";
  for (UnprovidedExterns mode : {UnprovidedExterns::Error, UnprovidedExterns::Unknown}) {
    EXPECT_EQ(briefs(all_document_errors(text, externals, 0, {mode})),
              std::vector<std::string>{"3:20 expected variable or <STRING> primitive"});
  }
}

// The expansion limit refuses the whole document: nothing after it is checked.
TEST(AllErrors, ExpansionLimitStopsThePass) {
  // `$a` holds 2 selectors and each list from `$b` on holds four copies of the one before: 8, 32,
  // 128, 512. That is 680 copied up to `$e`, so the first `$e` inside `$f` is what passes 684.
  const std::string text =
      "$a = [MATH 1234, MATH 1235];\n$n = [$nope];\n$b = [$a, $a, $a, $a];\n"
      "$c = [$b, $b, $b, $b];\n$d = [$c, $c, $c, $c];\n$e = [$d, $d, $d, $d];\n"
      "$f = [$e, $e, $e, $e];\n$g = [$nope];";
  std::vector<QORError> errors;
  for (DocumentError& error : all_document_errors_with_expansion_minimum(text, {}, 0, {}, 30)) {
    errors.push_back(std::move(error.error));
  }
  // The undefined `$nope` of `$g` is absent because the pass ended at `$f`. With the ordinary
  // minimum the same text yields two errors, those of `$n` and `$g`.
  EXPECT_EQ(briefs(errors), (std::vector<std::string>{
                                "2:7-2:12 undefined variable `$nope`",
                                "7:7-7:9 document expands too much: variables are copied into "
                                "more than 684 selectors and bytes of text"}));
  // Below the limit, the pass goes on.
  EXPECT_EQ(all_document_errors(text, {}, 0).size(), 2U);
}

TEST(AllErrors, StatementSpansCutAtTopLevelSemicolons) {
  const std::string_view text = "a;\"b;\"\"c\";d//e;\n\"f;\ng;";
  std::vector<std::string_view> pieces;
  for (StatementSpan span : statement_spans(text)) {
    pieces.push_back(text.substr(span.begin, span.end - span.begin));
  }
  // The `;` in quotes and the one in the comment cut nothing. The string opened before `f` ends
  // with its line, so the `;` after `g` is a cut again, and an empty span remains behind it.
  EXPECT_EQ(pieces, (std::vector<std::string_view>{"a;", "\"b;\"\"c\";", "d//e;\n\"f;\ng;", ""}));
}

// Each statement made of a generated one, possibly broken by a few edits.
std::string document_with_errors(std::uint32_t seed) {
  // Generator and edits both start from the seed, so a failing seed can be run again on its own.
  testing::DocumentGenerator generator(seed);
  std::mt19937 random(seed);
  std::string text = generator.document();
  std::string result;
  // The spans come from the text before any edit. An edit may add or remove a `;`, so the result
  // can have a different number of statements, and callers have to compute the spans again.
  for (StatementSpan span : statement_spans(text)) {
    std::string statement = text.substr(span.begin, span.end - span.begin);
    // Breaks about a third of the statements, which leaves correct ones between them to bind
    // variables that later statements use.
    if (random() % 3 == 0) {
      statement = testing::mutated(std::move(statement), random);
    }
    result += statement;
  }
  return result;
}

// The text up to the end of statement `last` with the statements that failed
// before it taken out: blanked (line feeds kept), or, when one was an
// assignment or requirement, which ends the extern declarations, replaced by
// an assignment to `$_` of the same length. Empty when no such assignment
// fits.
std::string earlier_failures_taken_out(std::string_view text,
                                       const std::vector<StatementError>& failed,
                                       std::size_t last) {
  // `error.statement` and `last` are indexes into these spans, so `text` must be the very text the
  // errors were found in, and the statements in `failed` must come before `last`.
  const std::vector<StatementSpan> spans = statement_spans(text);
  std::string result(text.substr(0, spans[last].end));
  for (const StatementError& error : failed) {
    const StatementSpan span = spans[error.statement];
    // Overwriting in place, instead of erasing, keeps the byte offset and line number of
    // everything after the statement, so positions can be compared directly.
    for (std::size_t at = span.begin; at < span.end; ++at) {
      if (result[at] != '\n') {
        result[at] = ' ';
      }
    }
    // In `$a = [$nope]; extern $b;` the extern is an error because an assignment precedes it.
    // Blanking that assignment would make the extern legal, so a harmless one has to take its
    // place.
    if (error.built_as.has_value() && *error.built_as != Rule::extern_decl) {
      const std::string_view assignment = "$_=1";
      const std::size_t room = result.find(std::string(assignment.size(), ' '), span.begin);
      // The last byte of the span is kept for the `;`. A blanked span from 10 to 15 takes `$_=1`
      // at 10 to 13 and `;` at 14; a span from 10 to 14 has no byte left for it.
      if (room + assignment.size() >= span.end) {
        return {};
      }
      result.replace(room, assignment.size(), assignment);
      result[span.end - 1] = ';';
    }
  }
  return result;
}

// An error without its shown source lines, which taking statements out and
// cutting the text change; without columns too when `columns` is false, since
// blanks count one column per byte, where the characters they replace may not.
QORError without_shown_lines(const QORError& error, bool columns) {
  std::vector<ErrorLink> links = error.links();
  for (ErrorLink& link : links) {
    if (auto* located = std::get_if<LocatedLink>(&link)) {
      located->diagnostic.line.clear();
      located->diagnostic.continued_line.reset();
      if (!columns) {
        located->diagnostic.start_column = 0;
        located->diagnostic.end_column = 0;
      }
    }
  }
  // An error is built from the inside out: the innermost link comes first and each context is
  // added around it. With three links the loop visits index 1, then 0. Every link but the last
  // must be a `ContextLink`, or `std::get` throws.
  QORError stripped(links.back());
  for (std::size_t index = links.size() - 1; index-- > 0;) {
    stripped.add_context(std::get<ContextLink>(links[index]).message);
  }
  return stripped;
}

// The cast matters where `char` is signed: a byte of 0x80 or more would be negative there and pass
// the comparison.
bool is_ascii(std::string_view text) {
  return std::ranges::all_of(text,
                             [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

// Takes 3000 seeded documents and checks three things: both sides agree on whether a document is
// valid, the library's error leads the list, and the statement pass alone finds that error too.
TEST(AllErrors, FirstErrorIsTheLibrarysAndTheStatementPassFindsIt) {
  int documents_with_several_errors = 0;
  for (std::uint32_t seed = 0; seed < 3000; ++seed) {
    const std::string text = document_with_errors(seed);
    SCOPED_TRACE(text);
    const auto library = parse_file(text);
    const auto errors = all_document_errors(text, {}, 0);
    ASSERT_EQ(errors.empty(), library.has_value());
    if (library) {
      continue;
    }
    // `front()` needs a list with an entry, which the check above ensures once the library has
    // failed.
    ASSERT_EQ(errors.front(), library.error());
    const auto placed = all_document_errors_in_statements(text, {}, 0);
    ASSERT_EQ(placed.size(), errors.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
      // The flag belongs to the first entry alone, even if a later error has the same message.
      EXPECT_EQ(placed[i].library_error, i == 0);
    }
    const StatementErrors pass =
        statement_errors(text, {}, 0, UnprovidedExterns::Error, ExpansionBudget::kMinimumLimit);
    EXPECT_EQ(pass.errors.size(), errors.size());
    // The statement pass does not put the library's error first, so it is looked for at any place
    // in its result.
    EXPECT_TRUE(std::ranges::any_of(
        pass.errors, [&](const StatementError& found) { return found.error == library.error(); }));
    documents_with_several_errors += errors.size() > 1 ? 1 : 0;
  }
  // Guards the test itself: if the edits mostly gave one error per document, the checks on later
  // entries would hardly run.
  EXPECT_GT(documents_with_several_errors, 300);
}

// With an extern left without a value, the library's error (that the value is
// missing) is not among the editor's errors, so none of them is the library's.
TEST(AllErrors, NoErrorIsTheLibrarysWithAnUnknownExtern) {
  const std::string_view text =
      "extern $e;\nSELECT 1 FROM CLASS(MTH 1210) : \"x\";\nSELECT 1 FROM $e : \"y\";\n";
  const auto placed = all_document_errors_in_statements(text, {}, 0, {UnprovidedExterns::Unknown});
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_FALSE(placed.front().library_error);
  // Where the missing value is an error: it, the department, the use of $e.
  const auto checked = all_document_errors_in_statements(text, {}, 0);
  ASSERT_EQ(checked.size(), 3u);
  EXPECT_TRUE(checked[0].library_error);
  EXPECT_FALSE(checked[1].library_error);
  EXPECT_FALSE(checked[2].library_error);
}

// Each error is what the library reports for the document up to the error's
// statement with the statements that failed before it blanked out.
TEST(AllErrors, EachErrorIsTheLibrarysWithEarlierFailuresBlanked) {
  // Counts the errors compared after at least one earlier failure was taken out; the first error
  // of a document needs nothing taken out and does not count.
  int later_errors = 0;
  for (std::uint32_t seed = 0; seed < 3000; ++seed) {
    const std::string text = document_with_errors(seed);
    const StatementErrors pass =
        statement_errors(text, {}, 0, UnprovidedExterns::Error, ExpansionBudget::kMinimumLimit);
    std::vector<StatementError> failed;
    for (const StatementError& found : pass.errors) {
      const std::string before = earlier_failures_taken_out(text, failed, found.statement);
      // Stops at this document instead of skipping the error: a failure that cannot be taken out
      // would stay in every longer text, and the library would stop there instead.
      if (before.empty()) {
        break;
      }
      SCOPED_TRACE(before);
      const auto library = parse_file(before);
      // The text ends with the statement under test and the failures before it are gone, so the
      // library has to fail, and at that statement.
      ASSERT_FALSE(library.has_value());
      const std::vector<StatementSpan> spans = statement_spans(text);
      // An `é` takes two bytes and becomes two blanks, which moves the columns after it on the
      // same line. One statement with such a character is enough to leave columns out; with
      // nothing taken out yet they are compared.
      const bool columns = std::ranges::all_of(failed, [&](const StatementError& taken_out) {
        const StatementSpan span = spans[taken_out.statement];
        return is_ascii(std::string_view(text).substr(span.begin, span.end - span.begin));
      });
      EXPECT_EQ(without_shown_lines(found.error, columns),
                without_shown_lines(library.error(), columns));
      // Added after the comparison, so that an error is not taken out of its own text.
      failed.push_back(found);
      later_errors += failed.size() > 1 ? 1 : 0;
    }
  }
  EXPECT_GT(later_errors, 300);
}

// `line` repeated until the text holds at least `bytes` bytes.
std::string repeated_lines(std::string_view line, std::size_t bytes) {
  // The result can exceed `bytes` by less than one line, and `line` must not be empty or the loop
  // would not end.
  std::string text;
  while (text.size() < bytes) {
    text += line;
  }
  return text;
}

// Uses the steady clock, which a change of the system time does not move. The measured time
// includes destroying the errors, since the temporary list dies before the second reading.
double seconds_for_all_errors(const std::string& text, std::size_t* count) {
  const auto start = std::chrono::steady_clock::now();
  *count = all_document_errors(text, {}, 0).size();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Linear work: twice the statements take about twice the time, not four
// times; checked with room for a noisy machine.
TEST(AllErrors, WorkGrowsInProportionToTheDocument) {
  // The line is 32 bytes long, so the small text has 7813 of them with one error each, and the
  // large text four times as many.
  const std::string_view wrong_line = "SELECT 1 FROM [$missing] : \"x\";\n";
  std::size_t small_count = 0;
  std::size_t large_count = 0;
  const std::string small = repeated_lines(wrong_line, 250'000);
  const std::string large = small + small + small + small;
  const double small_seconds = seconds_for_all_errors(small, &small_count);
  const double large_seconds = seconds_for_all_errors(large, &large_count);
  // The time limit would mean little if the pass gave up early on the large text, so the number of
  // errors has to grow by four as well.
  EXPECT_EQ(small_count * 4, large_count);
  // The limit is 12 times the small run plus 0.05 seconds: linear work needs about 4 times,
  // quadratic work about 16.
  EXPECT_LT(large_seconds, 4 * small_seconds * 3 + 0.05);
}

// Statements nested as deeply as the grammar allows, each wrong.
void* all_errors_of_long_document(void* result) {
  // Adds `kMaxNestingDepth - 1` prefixes, so recursion goes deep within each statement while the
  // 2,000 statements make the document long.
  std::string deep;
  for (std::size_t level = 1; level < kMaxNestingDepth; ++level) {
    deep += "SELECT 1 FROM ";
  }
  std::string text;
  for (int index = 0; index < 2'000; ++index) {
    text += deep;
    text += "[$nope] : \"x\";\n";
  }
  *static_cast<std::size_t*>(result) = all_document_errors(text, {}, 0).size();
  return nullptr;
}

// The work runs on its own thread because the stack size is set through the thread's attributes.
// Recursion that grew with the number of statements would overflow it and end the whole process,
// not just fail a check.
TEST(AllErrors, LongDocumentsOnASmallStack) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, small_stack_bytes(128 * 1024));
  pthread_t thread;
  std::size_t count = 0;
  ASSERT_EQ(pthread_create(&thread, &attributes, all_errors_of_long_document, &count), 0);
  // The thread writes through a pointer to `count`, a local of this test, so it has to be joined
  // before `count` is read or goes away.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(count, 2'000U);
}

}  // namespace
}  // namespace zavuro
