#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "debug_text/debug_text.hpp"
#include "error_chain_description.hpp"
#include "format/format_document.hpp"
#include "json/document_json.hpp"
#include "parser/build_context.hpp"
#include "parser/model.hpp"
#include "parser/pipeline.hpp"

// Every output of a document the expansion budget lets through stays within
// ExpansionBudget::kOutputBytesPerUnit times its limit, however deeply its
// copies land. Most checks lower the floor of the limit from one million, so
// that small documents reach it and their outputs stay small.
namespace zavuro {
namespace {

using testing::describe_error;

constexpr std::size_t kMultiple = ExpansionBudget::kOutputBytesPerUnit;

std::string repeated(std::string_view piece, std::size_t count, std::string_view separator = "") {
  std::string text;
  for (std::size_t index = 0; index < count; ++index) {
    text += index == 0 ? "" : separator;
    text += piece;
  }
  return text;
}

std::string expansion_message(std::size_t limit) {
  return "document expands too much: variables are copied into more than " + std::to_string(limit) +
         " selectors and bytes of text";
}

// `levels` variables, each copying the previous one `copies` times inside
// `queries` nested queries, and a requirement over the last: depth and
// copies multiply.
std::string nested_copies(std::size_t levels, std::size_t queries, std::size_t copies,
                          std::string_view base = "CLASS(MATH 1200)") {
  std::string text = "$v0 = [" + std::string(base) + "];\n";
  for (std::size_t level = 1; level <= levels; ++level) {
    std::string previous = "$v" + std::to_string(level - 1);
    text += "$v" + std::to_string(level) + " = [" + repeated("SELECT 1 FROM [", queries) +
            repeated(previous, copies, ", ") + repeated("]", queries) + "];\n";
  }
  return text + "SELECT 1 FROM $v" + std::to_string(levels) + " : \"deep\";\n";
}

// A selector `depth` queries deep, as a caller could make it.
Selector nested_selector(std::size_t depth, Selector inner) {
  for (std::size_t level = 0; level < depth; ++level) {
    inner = Selector{QORQuery{Quantity{Single{1}}, QueryType::Select, {std::move(inner)}}};
  }
  return inner;
}

struct Document {
  std::string text;
  ExternalValues externals{};
  std::size_t external_text_bytes = 0;
};

struct Outputs {
  std::size_t compact = 0;
  std::size_t pretty = 0;
  std::size_t debug = 0;
  std::size_t formatted = 0;

  std::size_t largest() const { return std::max({compact, pretty, debug, formatted}); }
};

Outputs outputs_of(const QORQueryFile& file, std::string_view text) {
  return Outputs{
      .compact = encode_json_compact(file).value().size(),
      .pretty = encode_json_pretty(file).value().size(),
      .debug = vazazade::debug_text(ParseResult{file}).size(),
      .formatted = format_document(text).value().size(),
  };
}

TEST(ExpansionOutputBound, DeepCopiesPastTheLimitAreRefused) {
  struct Case {
    std::string_view what;
    Document document;
    std::string_view refused_at;  // the text of the node the error points at
  };
  ExternalValues deep_extern;
  deep_extern.emplace("$e",
                      VarValue{std::vector<Selector>{nested_selector(200, Selector{Tag{"x"}})}});
  const Case cases[] = {
      // 3,008 bytes, 2^14 copies of a class 168 queries deep: the budget
      // counted 1.3 million selectors and bytes less often than the limit,
      // pretty JSON took 1.9 GB.
      {"copies nested in queries over the previous", {nested_copies(14, 12, 2)}, "$v14"},
      // 201 selectors per copy, up to 201 queries deep.
      {"extern value 200 queries deep, copied 200 times",
       {"extern $e;\nSELECT 1 FROM [" + repeated("$e", 200, ", ") + "] : \"d\";\n",
        std::move(deep_extern)},
       "$e"},
      // No variable: 10,000 written selectors 128 queries deep in 90 KB.
      {"written selectors deep in the text",
       {"SELECT 1 FROM " + repeated("[SELECT 1 FROM ", 127) + "[" +
        repeated("TAG(\"a\")", 10'000, ", ") + "]" + repeated("]", 127) + " : \"d\";\n"},
       "TAG(\"a\")"},
  };
  for (const Case& c : cases) {
    const Document& document = c.document;
    auto parsed =
        parse_file_with_externals(document.text, document.externals, document.external_text_bytes);
    ASSERT_FALSE(parsed) << c.what;
    std::vector<std::string> described = describe_error(parsed.error(), document.text);
    const std::string expected = expansion_message(expansion_limit(document.text.size())) + " @ `" +
                                 std::string(c.refused_at) + "`";
    EXPECT_EQ(described.back().substr(0, expected.size()), expected) << c.what;
  }
}

// Documents built to sit near the limit, each of one shape that makes some
// output large for the budget it spends. `make(n)` grows with n; the largest
// n that builds is measured.
struct Shape {
  std::string_view what;
  std::function<Document(std::size_t)> make;
};

std::string control_text(std::size_t bytes) {
  return std::string(bytes, '\x01');
}

const Shape kShapes[] = {
    {"a range copied wide, at depth 1",
     [](std::size_t n) {
       return Document{"$r = RANGE(MATH 3000, MATH 4999);\n$w = [" + repeated("$r", 16, ",") +
                       "];\nSELECT 1 FROM [" + repeated("$w", n, ",") + "] : \"d\";\n"};
     }},
    {"a range with an empty distribution copied wide, at depth 1",
     [](std::size_t n) {
       return Document{"$r = RANGE_DIST(MATH 3000, MATH 4999, \"\");\n$w = [" +
                       repeated("$r", 16, ",") + "];\nSELECT 1 FROM [" + repeated("$w", n, ",") +
                       "] : \"d\";\n"};
     }},
    {"a query with a range quantity and a range, copied wide",
     [](std::size_t n) {
       return Document{"$q = [SELECT 65535-65535 FROM RANGE(MATH 3000, MATH 4999)];\n$w = [" +
                       repeated("$q", 16, ",") + "];\nSELECT 1 FROM [" + repeated("$w", n, ",") +
                       "] : \"d\";\n"};
     }},
    {"copies nested in queries over the previous",
     [](std::size_t n) { return Document{nested_copies(n, 12, 2)}; }},
    {"one class copied into the deepest place",
     [](std::size_t n) {
       return Document{"$c = [" + repeated("MATH 1200", 64, ",") + "];\nSELECT 1 FROM " +
                       repeated("[SELECT 1 FROM ", 127) + "[" + repeated("$c", n, ",") + "]" +
                       repeated("]", 127) + " : \"d\";\n"};
     }},
    {"written selectors deep in the text",
     [](std::size_t n) {
       return Document{"SELECT 1 FROM " + repeated("[SELECT 1 FROM ", 127) + "[" +
                       repeated("RANGE(MATH 1000,MATH 2000)", n * 16, ",") + "]" +
                       repeated("]", 127) + ":\"d\";\n"};
     }},
    {"a text of control characters copied as a tag and a description",
     [](std::size_t n) {
       std::string text = control_text(64);
       return Document{"$t = \"" + text + "\";\n$g = TAG($t);\n" +
                       repeated("SELECT 1 FROM [" + repeated("$g", 16, ",") + "] : $t;", n, "\n")};
     }},
    {"short requirements over variables",
     [](std::size_t n) {
       return Document{"$r = RANGE(MATH 3000, MATH 4999);\n$d = \"\";\n" +
                       repeated("SELECT 65535-65535 FROM$r:$d:65535;", n * 16)};
     }},
    {"an extern value deep and wide, copied",
     [](std::size_t n) {
       std::vector<Selector> wide(8, Selector{Range{Class{"MATH", 3000}, Class{"MATH", 4999}}});
       Selector inner{QORQuery{Quantity{Many{65535, 65535}}, QueryType::Select, wide}};
       ExternalValues externals;
       externals.emplace("$e", VarValue{std::vector<Selector>{nested_selector(100, inner)}});
       return Document{"extern $e;\nSELECT 1 FROM [" + repeated("$e", n, ",") + "] : \"d\";\n",
                       std::move(externals)};
     }},
    {"comments in lists nested as deeply as the text may",
     [](std::size_t n) {
       return Document{"SELECT 1 FROM " + repeated("[SELECT 1 FROM ", 127) + "[//\n" +
                       repeated("MATH 1000//\n//\n", n * 16, ",") + "]" + repeated("]", 127) +
                       ":\"d\";\n"};
     }},
};

constexpr std::size_t kLoweredMinimum = 20'000;

// Builds the shape's document for `n`: its outputs, or nothing when the limit
// refuses it.
std::optional<std::pair<Outputs, std::size_t>> outputs_per_limit(const Shape& shape,
                                                                 std::size_t n) {
  Document document = shape.make(n);
  auto parsed = parse_file_with_expansion_minimum(document.text, document.externals,
                                                  document.external_text_bytes, kLoweredMinimum);
  if (!parsed) {
    EXPECT_NE(report_text(parsed.error()).find("document expands too much"), std::string::npos)
        << shape.what << ": " << report_text(parsed.error());
    return std::nullopt;
  }
  return std::pair{
      outputs_of(*parsed, document.text),
      expansion_limit(document.text.size() + document.external_text_bytes, kLoweredMinimum)};
}

TEST(ExpansionOutputBound, WorstShapesNearTheLimitStayWithinTheMultiple) {
  for (const Shape& shape : kShapes) {
    // The largest n that builds: first a power of two past it, then halving.
    // Shapes whose input grows as fast as what they spend never reach the
    // limit; they stop at n = 1024.
    std::size_t built = 0;
    std::size_t refused = 1;
    while (refused <= 1024 && outputs_per_limit(shape, refused)) {
      built = refused;
      refused *= 2;
    }
    ASSERT_GT(built, 0u) << shape.what << ": the smallest document is refused";
    while (refused - built > 1) {
      const std::size_t middle = built + (refused - built) / 2;
      (outputs_per_limit(shape, middle) ? built : refused) = middle;
    }
    const auto [worst, limit] = *outputs_per_limit(shape, built);
    std::printf("%-62s compact %5.1f pretty %5.1f debug %5.1f formatted %5.1f per unit\n",
                std::string(shape.what).c_str(), double(worst.compact) / double(limit),
                double(worst.pretty) / double(limit), double(worst.debug) / double(limit),
                double(worst.formatted) / double(limit));
    EXPECT_LE(worst.largest(), kMultiple * limit) << shape.what;
  }
}

// Random documents of the shapes that spend the budget: chains of variables
// nesting copies in queries, wide copies, long texts copied into tags and
// descriptions, extern values deep and wide.
class ExpansionDocumentGenerator {
 public:
  explicit ExpansionDocumentGenerator(std::uint32_t seed) : random_(seed) {}

  Document document() {
    Document document;
    std::string& text = document.text;
    if (pick(2) == 0) {
      std::size_t depth = pick(120);
      std::vector<Selector> wide(1 + pick(6), Selector{Tag{std::string(pick(40), 'e')}});
      Selector inner{QORQuery{Quantity{Single{1}}, QueryType::Select, std::move(wide)}};
      document.externals.emplace("$e",
                                 VarValue{std::vector<Selector>{nested_selector(depth, inner)}});
      document.external_text_bytes = 20 + depth * 30;
      text += "extern $e;\n";
    }
    text += "$t = \"" + std::string(pick(300), pick(2) == 0 ? 'x' : '\x01') + "\";\n";
    text += "$v0 = [" + base(!document.externals.empty()) + "];\n";
    const std::size_t levels = 1 + pick(8);
    for (std::size_t level = 1; level <= levels; ++level) {
      std::string previous = "$v" + std::to_string(level - 1);
      const std::size_t queries = pick(30);
      text += "$v" + std::to_string(level) + " = [" + repeated("SELECT 1 FROM [", queries) +
              repeated(previous, 1 + pick(4), ", ") + repeated("]", queries) + "];\n";
    }
    for (std::size_t count = 1 + pick(3); count > 0; --count) {
      const std::size_t queries = pick(40);
      text += "SELECT 1 FROM " + repeated("[SELECT 1 FROM ", queries) + "[" +
              repeated("$v" + std::to_string(pick(levels + 1)), 1 + pick(8), ", ") + "]" +
              repeated("]", queries) + " : " + (pick(2) == 0 ? "$t" : "\"d\"") + ";\n";
    }
    return document;
  }

 private:
  std::size_t pick(std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_);
  }

  std::string base(bool extern_value) {
    switch (pick(extern_value ? 4 : 3)) {
      case 0:
        return "CLASS(MATH 1200)";
      case 1:
        return "RANGE_DIST(MATH 3000, MATH 4999, $t)";
      case 2:
        return "TAG($t), SELECT 2-3 FROM RANGE(MATH 3000, MATH 4999)";
      default:
        return "$e";
    }
  }

  std::mt19937 random_;
};

TEST(ExpansionOutputBound, OutputsOfGeneratedDocumentsStayWithinTheMultiple) {
  std::size_t accepted = 0;
  std::size_t refused = 0;
  for (std::uint32_t seed = 0; seed < 400; ++seed) {
    Document document = ExpansionDocumentGenerator(seed).document();
    const std::size_t minimum = std::size_t{1000} << (seed % 6);
    auto parsed = parse_file_with_expansion_minimum(document.text, document.externals,
                                                    document.external_text_bytes, minimum);
    if (!parsed) {
      const std::string& report = report_text(parsed.error());
      // Only the limit refuses these documents, except a nesting too deep.
      EXPECT_TRUE(report.find("document expands too much") != std::string::npos ||
                  report.find("nesting limit exceeded") != std::string::npos)
          << "seed " << seed << ": " << report;
      ++refused;
      continue;
    }
    ++accepted;
    const std::size_t limit =
        expansion_limit(document.text.size() + document.external_text_bytes, minimum);
    const Outputs outputs = outputs_of(*parsed, document.text);
    EXPECT_LE(outputs.largest(), kMultiple * limit)
        << "seed " << seed << ": compact " << outputs.compact << ", pretty " << outputs.pretty
        << ", debug " << outputs.debug << ", formatted " << outputs.formatted;
  }
  // Both sides of the limit are reached.
  EXPECT_GT(accepted, 100u);
  EXPECT_GT(refused, 40u);
}

}  // namespace
}  // namespace zavuro
