#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error_chain_description.hpp"
#include "grammar/parser.hpp"
#include "parser/error.hpp"
#include "parser/model.hpp"
#include "parser/pipeline.hpp"

namespace zavuro {
namespace {

using testing::describe_error;

std::string nesting_message() {
  return "nesting limit exceeded: queries and selector lists may be nested at most " +
         std::to_string(kMaxNestingDepth) + " levels deep";
}

std::string expansion_message() {
  return "document expands too much: variables are copied into more than 1000000 selectors "
         "and bytes of text";
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// $s0 holds two selectors and each line doubles the previous one: forty lines
// would ask for 2^41 selectors.
std::string doubling_document(int lines) {
  std::string text = "$s0 = [CLASS(MATH 1200), CLASS(MATH 1200)];\n";
  for (int i = 1; i <= lines; ++i) {
    std::string previous = "$s" + std::to_string(i - 1);
    text += "$s" + std::to_string(i) + " = [" + previous + ", " + previous + "];\n";
  }
  text += "SELECT 1 FROM $s" + std::to_string(lines) + " : \"all\";\n";
  return text;
}

TEST(BuilderLimits, DoublingVariablesStopAtTheExpansionBound) {
  std::string document = doubling_document(40);
  auto start = std::chrono::steady_clock::now();
  auto parsed = parse_file(document);
  double elapsed = seconds_since(start);
  std::printf("doubling document, 40 lines: failed after %.3f s\n", elapsed);

  ASSERT_FALSE(parsed);
  // Selectors built so far: 2^(k+2) - 2 after $sk. Building $s18 copies
  // $s17 (2^18 selectors) twice, and the second copy passes one million.
  std::size_t second_use = document.find("$s17", document.find("$s18 = ")) + 6;
  EXPECT_EQ(
      describe_error(parsed.error(), document),
      (std::vector<std::string>{expansion_message() + " @ `$s17`@" + std::to_string(second_use)}));
  // Generous: without the bound this document never finishes.
  EXPECT_LT(elapsed, 10.0);
}

TEST(BuilderLimits, ExpansionBoundGrowsWithTheInput) {
  // Building $s0 to $s17 costs 2^19 - 2 selectors and each use of $s17 2^18
  // more: the second use passes one million.
  std::string document = doubling_document(17) + "SELECT 1 FROM $s17 : \"again\";\n";
  auto small = parse_file(document);
  ASSERT_FALSE(small);
  EXPECT_EQ(describe_error(small.error(), document),
            (std::vector<std::string>{
                "failed parsing selector",
                expansion_message() + " @ `$s17`@" + std::to_string(document.rfind("$s17"))}));

  // The same document padded to 300,000 bytes may build that many: four
  // per byte of input.
  document.append(300'000 - document.size(), ' ');
  auto padded = parse_file(document);
  ASSERT_TRUE(padded) << report_text(padded.error());
  ASSERT_EQ(padded->requirements.size(), 2u);
  EXPECT_EQ(padded->requirements[1].query.selector.size(), std::size_t{1} << 18);
}

TEST(BuilderLimits, SelectorsInsideNestedQueriesOfVariablesAreCounted) {
  // $s0 costs 3 (two classes and the query around them); each $sk copies
  // $s(k-1) twice inside one more query, so it holds 2^(k+2) - 1 selectors and
  // building $s0 to $sk costs 2^(k+3) - k - 5. The second copy of $s16 passes
  // one million.
  std::string document = "$s0 = [SELECT 1 FROM [MATH 1200, MATH 1300]];\n";
  for (int i = 1; i <= 30; ++i) {
    std::string previous = "$s" + std::to_string(i - 1);
    document +=
        "$s" + std::to_string(i) + " = [SELECT 1 FROM [" + previous + ", " + previous + "]];\n";
  }
  auto parsed = parse_file(document);
  ASSERT_FALSE(parsed);
  std::size_t second_use = document.find("$s16", document.find("$s17 = ")) + 6;
  EXPECT_EQ(
      describe_error(parsed.error(), document),
      (std::vector<std::string>{"could not parse nested query", "failed parsing selector",
                                expansion_message() + " @ `$s16`@" + std::to_string(second_use)}));
}

// The start of the `n`-th occurrence (from 1) of `word` after the first line.
std::size_t nth_use(std::string_view document, std::string_view word, int n) {
  std::size_t at = document.find('\n');
  for (int i = 0; i < n; ++i) {
    at = document.find(word, at + 1);
  }
  return at;
}

std::string repeated(std::string_view item, int count, std::string_view separator) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += i == 0 ? "" : separator;
    text += item;
  }
  return text;
}

struct TextCopyCase {
  std::string_view what;
  std::string (*document)(int copies);
  std::string_view variable;
  ExternalValues (*externals)();
  int failing_copy;
  std::vector<std::string> wrapping;
};

const std::string kText(10'000, 'x');

TEST(BuilderLimits, CopiedTextsCountTowardsTheExpansionBound) {
  // Each document copies a 10,000-byte text from a variable, once per use.
  // Building a selector costs 1 and copying a value costs its selectors plus
  // the bytes of its texts, so about the hundredth copy passes one million
  // although the document stays near 12 KB.
  const TextCopyCase cases[] = {
      {"list of a tag",
       [](int copies) {
         return "$t = [TAG(\"" + kText + "\")];\nSELECT 1 FROM [" + repeated("$t", copies, ", ") +
                "] : \"d\";\n";
       },
       // 1 + k * 10,001 > 1,000,000 from k = 100.
       "$t",
       [] { return ExternalValues{}; },
       100,
       {"failed parsing selector"}},
      {"description",
       [](int copies) {
         return "$d = \"" + kText + "\";\n" +
                repeated("SELECT 1 FROM TAG(\"a\") : $d;", copies, "\n");
       },
       // (k - 1) * 10,001 + 10,000 > 1,000,000 from k = 100.
       "$d",
       [] { return ExternalValues{}; },
       100,
       {}},
      {"function argument",
       [](int copies) {
         return "$s = \"" + kText + "\";\nSELECT 1 FROM [" + repeated("TAG($s)", copies, ", ") +
                "] : \"d\";\n";
       },
       // (k - 1) * 10,001 + 10,000 > 1,000,000 from k = 100.
       "$s",
       [] { return ExternalValues{}; },
       100,
       {"failed parsing selector"}},
      {"extern list",
       [](int copies) {
         return "extern $t;\nSELECT 1 FROM [" + repeated("$t", copies, ", ") + "] : \"d\";\n";
       },
       "$t",
       [] {
         ExternalValues externals;
         externals.emplace("$t", VarValue{std::vector<Selector>{Selector{Tag{kText}}}});
         return externals;
       },
       // Declaring it costs nothing: k * 10,001 > 1,000,000 from k = 100.
       100,
       {"failed parsing selector"}},
      {"extern description",
       [](int copies) {
         return "extern $d;\n" + repeated("SELECT 1 FROM TAG(\"a\") : $d;", copies, "\n");
       },
       "$d",
       [] {
         ExternalValues externals;
         externals.emplace("$d", VarValue{kText});
         return externals;
       },
       // (k - 1) * 10,001 + 10,000 > 1,000,000 from k = 100.
       100,
       {}},
  };
  for (const TextCopyCase& c : cases) {
    std::string below = c.document(c.failing_copy - 1);
    auto built = parse_file_with_externals(below, c.externals());
    EXPECT_TRUE(built) << c.what << ": " << report_text(built.error());

    std::string document = c.document(150);
    auto failed = parse_file_with_externals(document, c.externals());
    ASSERT_FALSE(failed) << c.what;
    std::vector<std::string> expected = c.wrapping;
    expected.push_back(expansion_message() + " @ `" + std::string(c.variable) + "`@" +
                       std::to_string(nth_use(document, c.variable, c.failing_copy)));
    EXPECT_EQ(describe_error(failed.error(), document), expected) << c.what;
  }
}

TEST(BuilderLimits, ExternValueTextsGrowTheBoundAndCostOnlyWhereUsed) {
  // A string value of 999,998 bytes, read from a text of 1,000,000.
  const std::string big(999'998, 'x');
  const std::size_t big_text = big.size() + 2;
  constexpr std::string_view kUse = R"(SELECT 1 FROM TAG("x") : $a;)";
  struct Case {
    std::string_view what;
    std::string document;
    std::size_t external_text_bytes;
    int failing_use;  // 0: builds
  };
  const Case cases[] = {
      {"declared, never used", R"(extern $a; SELECT 1 FROM TAG("x") : "d";)", 0, 0},
      {"used once", R"(extern $a; SELECT 1 FROM TAG("x") : $a;)", big_text, 0},
      // The bound is four times the document and the text: the fifth copy passes it.
      {"used five times", "extern $a;\n" + repeated(kUse, 5, "\n"), big_text, 5},
      // Without the value's text the bound stays one million: the second copy
      // passes it.
      {"texts not counted", "extern $a;\n" + repeated(kUse, 2, "\n"), 0, 2},
  };
  for (const Case& c : cases) {
    ExternalValues externals;
    externals.emplace("$a", VarValue{big});
    auto parsed =
        parse_file_with_externals(c.document, std::move(externals), c.external_text_bytes);
    if (c.failing_use == 0) {
      EXPECT_TRUE(parsed) << c.what << ": " << report_text(parsed.error());
      continue;
    }
    ASSERT_FALSE(parsed) << c.what;
    const std::size_t limit =
        std::max<std::size_t>(1'000'000, 4 * (c.document.size() + c.external_text_bytes));
    EXPECT_EQ(describe_error(parsed.error(), c.document),
              (std::vector<std::string>{
                  "document expands too much: variables are copied into more than " +
                  std::to_string(limit) + " selectors and bytes of text @ `$a`@" +
                  std::to_string(nth_use(c.document, "$a", c.failing_use))}))
        << c.what;
  }
}

// $s0 is a list; each $sk nests $s(k-1) in one more query.
std::string query_chain(int count) {
  std::string text = "$s0 = [TAG(\"a\")];\n";
  for (int i = 1; i < count; ++i) {
    text += "$s" + std::to_string(i) + " = [SELECT 1 FROM $s" + std::to_string(i - 1) + "];\n";
  }
  return text;
}

TEST(BuilderLimits, NestingThroughVariablesStopsAtTheLimit) {
  std::string document = query_chain(300);
  auto parsed = parse_file(document);
  ASSERT_FALSE(parsed);
  // $s256 nests 256 queries; putting it in one more query is one too many.
  std::string crossing = "$s" + std::to_string(kMaxNestingDepth);
  std::size_t use = document.find(crossing + "];");
  EXPECT_EQ(describe_error(parsed.error(), document),
            (std::vector<std::string>{
                "could not parse nested query", "failed parsing selector",
                nesting_message() + " @ `" + crossing + "`@" + std::to_string(use)}));
}

TEST(BuilderLimits, NestingLimitIsExact) {
  std::string chain = query_chain(static_cast<int>(kMaxNestingDepth) + 1);
  std::string deepest = "$s" + std::to_string(kMaxNestingDepth);
  std::string below = "$s" + std::to_string(kMaxNestingDepth - 1);

  // A list adds no nesting, and a top-level query over 255 nested ones is
  // exactly at the limit.
  std::string accepted =
      chain + "$copy = [" + deepest + ", TAG(\"b\")];\nSELECT 1 FROM " + below + " : \"d\";\n";
  auto built = parse_file(accepted);
  ASSERT_TRUE(built) << report_text(built.error());
  const QORQuery* query = &built->requirements[0].query;
  std::size_t depth = 1;
  while (!query->selector.empty() && std::holds_alternative<QORQuery>(query->selector[0].value)) {
    query = &std::get<QORQuery>(query->selector[0].value);
    ++depth;
  }
  EXPECT_EQ(depth, kMaxNestingDepth);

  std::string rejected = chain + "SELECT 1 FROM " + deepest + " : \"d\";\n";
  auto failed = parse_file(rejected);
  ASSERT_FALSE(failed);
  EXPECT_EQ(describe_error(failed.error(), rejected),
            (std::vector<std::string>{"failed parsing selector",
                                      nesting_message() + " @ `" + deepest + "`@" +
                                          std::to_string(rejected.rfind(deepest))}));
}

// A value nested `depth` queries deep, made by hand as a caller could.
VarValue nested_value(std::size_t depth) {
  Selector selector{Tag{"core"}};
  for (std::size_t i = 0; i < depth; ++i) {
    selector = Selector{QORQuery{Quantity{Single{1}}, QueryType::Select, {std::move(selector)}}};
  }
  return VarValue{std::vector<Selector>{std::move(selector)}};
}

TEST(BuilderLimits, ExternValuesAreMeasuredBeforeUse) {
  std::string_view document = R"(extern $e; SELECT 1 FROM $e : "d";)";
  ExternalValues at_limit;
  at_limit.emplace("$e", nested_value(kMaxNestingDepth - 1));
  auto accepted = parse_file_with_externals(document, std::move(at_limit));
  EXPECT_TRUE(accepted) << report_text(accepted.error());

  ExternalValues one_more;
  one_more.emplace("$e", nested_value(kMaxNestingDepth));
  auto used = parse_file_with_externals(document, std::move(one_more));
  ASSERT_FALSE(used);
  EXPECT_EQ(
      describe_error(used.error(), document),
      (std::vector<std::string>{"failed parsing selector", nesting_message() + " @ `$e`@25"}));

  // Deeper than any document may nest: refused where it is declared.
  ExternalValues too_deep;
  too_deep.emplace("$e", nested_value(kMaxNestingDepth + 1));
  auto declared = parse_file_with_externals(document, std::move(too_deep));
  ASSERT_FALSE(declared);
  EXPECT_EQ(describe_error(declared.error(), document),
            (std::vector<std::string>{nesting_message() + " @ `$e`"}));
}

// A degree catalog of many programmes, each with shared variables and a mix
// of requirements, repeated until the text reaches `target_bytes`.
std::string realistic_document(std::size_t target_bytes) {
  std::string text = "// generated catalog of programmes\nextern $electives;\n";
  for (int programme = 0; text.size() < target_bytes; ++programme) {
    std::string p = std::to_string(programme);
    text += "$core" + p + " = [CLASS(MATH 1200), CLASS(MATH 1210L), CLASS(ECON 1100), " +
            "RANGE(MATH 2000, MATH 2999)];\n";
    text += "$writing" + p + " = TAG_DEPT(\"W\", \"P" + p + "\");\n";
    text += "$n" + p + " = 2-3;\n";
    text += "$title" + p + " = \"Programme " + p + " core\";\n";
    text += "SELECT 3 FROM $core" + p + " : $title" + p + " : 1;\n";
    text += "SELECT $n" + p + " FROM [$writing" + p +
            ", DIST(\"SS\"), RANGE_TAG(ECON 2000, ECON 3999, \"QR\")] : \"Breadth\";\n";
    text += "LIMIT 1-4 FROM [SELECT 1 FROM $electives, PLACEMENT(\"calc " + p +
            "\"), MATH 3100, RANGE_DIST(MATH 3000, MATH 4999, \"NS\")] : \"Electives\" : 2;\n";
  }
  return text;
}

TEST(BuilderLimits, RealisticTenMegabyteDocumentBuilds) {
  std::string document = realistic_document(10'000'000);
  ExternalValues externals;
  externals.emplace("$electives",
                    VarValue{std::vector<Selector>{Selector{Tag{"E"}}, Selector{Dist{"AH"}}}});
  auto start = std::chrono::steady_clock::now();
  auto parsed = parse_file_with_externals(document, std::move(externals));
  double elapsed = seconds_since(start);
  ASSERT_TRUE(parsed) << report_text(parsed.error());
  std::printf("realistic document of %zu bytes: %zu requirements built in %.3f s\n",
              document.size(), parsed->requirements.size(), elapsed);
  EXPECT_EQ(parsed->requirements.size() % 3, 0u);
  EXPECT_EQ(parsed->requirements.back().description, "Electives");
}

}  // namespace
}  // namespace zavuro
