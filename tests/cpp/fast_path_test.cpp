/*
 * Feeds texts to the law functions, which return an empty string on agreement and a description of
 * the difference otherwise, so a failed comparison prints its own explanation. expect_law is the
 * shared check, and damaged turns valid texts into nearly valid ones for it. Where a test draws at
 * random, one mt19937 serves both the damage and the suffix chosen in expect_law, so an added or
 * moved call changes the inputs of those after it. Two refusals also count as agreement, which is
 * why tests check verdicts or counts of their own as well.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/nesting_limit.hpp"
#include "document_generator.hpp"
#include "fast_path_law.hpp"
#include "stack/enough_stack.hpp"
#include "stack/thread_with_stack.hpp"
#include "streamed_build_law.hpp"
#include "tree/rule.hpp"

// The hand-written recognizer against the grammar's engine: the same verdict
// and the same nodes, over generated documents, the examples, and every kind
// of damage done to them.

namespace zavuro {
namespace {

using testing::DocumentGenerator;
using testing::DocumentShape;
using testing::explanation_disagreement;
using testing::fast_path_disagreement;
using testing::statements_disagreement;
using testing::streamed_build_disagreement;

std::string repeated(std::string_view piece, std::size_t count) {
  std::string text;
  for (std::size_t index = 0; index < count; ++index) {
    text += piece;
  }
  return text;
}

// Both entry rules on the input, the statement reader, and var_value on one of
// its suffixes.
void expect_law(std::string_view input, std::mt19937& random) {
  // For Rule::file this also compares the error that parse reports with the engine's, so a refused
  // input is checked for its explanation and not just its verdict.
  EXPECT_EQ(fast_path_disagreement(Rule::file, input), "") << "[" << input << "]";
  EXPECT_EQ(streamed_build_disagreement(input), "") << "[" << input << "]";
  EXPECT_EQ(statements_disagreement(input), "") << "[" << input << "]";
  EXPECT_EQ(fast_path_disagreement(Rule::var_value, input), "") << "[" << input << "]";
  // The range includes input.size(), so the suffix can be empty, and an empty input is no special
  // case. The cut is by bytes and may fall inside a word or a multi-byte character.
  const std::size_t from = std::uniform_int_distribution<std::size_t>(0, input.size())(random);
  EXPECT_EQ(fast_path_disagreement(Rule::var_value, input.substr(from)), "")
      << "[" << input.substr(from) << "]";
}

// Pieces that change what a text means when dropped anywhere into it.
constexpr std::string_view kPieces[] = {" ",        "\t",
                                        "\r\n",     "\n",
                                        "//",       "// c\n",
                                        "\"",       "\"\"",
                                        "\xC3\xA9", "\xE2",
                                        "\xF0\n",   "\xE2\"",
                                        "\x80",     "(",
                                        ")",        ",",
                                        "[",        "]",
                                        ":",        ";",
                                        "=",        "$",
                                        "$a",       "-",
                                        "1",        "1234",
                                        "L",        "&",
                                        "_",        "SELECT",
                                        "LIMIT",    "FROM",
                                        "extern",   "CLASS",
                                        "class",    "TAG",
                                        "TAG_DEPT", "DEPT",
                                        "RANGE_",   "MATH ",
                                        "ABCDE",    "AB",
                                        "x",        "SELECTED",
                                        "LIMITS",   std::string_view("\0", 1)};

// Makes one to three edits on its own copy of the text. An edit can leave the text as it was, for
// instance a swap of two equal bytes, and the result may still be valid, so callers can't take it
// for refused.
std::string damaged(std::string text, std::mt19937& random) {
  // The size is read anew at each call because the edits change it. The position may equal the
  // size, which insert and resize accept but indexing a character to change does not, hence the
  // bounds checks in the cases below.
  const auto position = [&] {
    return std::uniform_int_distribution<std::size_t>(0, text.size())(random);
  };
  const int edits = std::uniform_int_distribution<int>(1, 3)(random);
  for (int edit = 0; edit < edits; ++edit) {
    const std::size_t at = position();
    switch (std::uniform_int_distribution<int>(0, 5)(random)) {
      case 0:
        text = testing::mutated(std::move(text), random);
        break;
      case 1: {
        const std::string_view piece =
            kPieces[std::uniform_int_distribution<std::size_t>(0, std::size(kPieces) - 1)(random)];
        // The piece goes in with its length, so the NUL at the end of kPieces is inserted like the
        // others.
        text.insert(at, piece);
        break;
      }
      case 2:
        // Written as a sum because size() - 1 would wrap around on a text that an earlier edit had
        // emptied.
        if (at + 1 < text.size()) {
          std::swap(text[at], text[at + 1]);
        }
        break;
      case 3:
        // Position 0 empties the text. Later edits then draw 0 as their position.
        text.resize(at);
        break;
      case 4:
        // The case of a whole word.
        for (std::size_t index = at;
             index < text.size() && std::isalpha(static_cast<unsigned char>(text[index]));
             ++index) {
          // The parity of the starting position picks the case for the whole run, and letters
          // before that position stay as they are. In "SELECT 1", position 2 gives "SElect 1",
          // while position 1 changes nothing because the letters are upper case already.
          text[index] = static_cast<char>(at % 2 == 0 ? std::tolower(text[index])
                                                      : std::toupper(text[index]));
        }
        break;
      default:
        if (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at]))) {
          // Upper and lower case ASCII letters differ in this one bit: "S" is 0x53 and "s" is
          // 0x73.
          text[at] = static_cast<char>(text[at] ^ 0x20);
        }
        break;
    }
  }
  return text;
}

std::vector<std::string> sample_documents() {
  std::vector<std::string> documents;
  for (const char* directory : {VAZAZADE_EXAMPLES_DIR, VAZAZADE_DOCUMENT_SEEDS_DIR}) {
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      if (entry.path().extension() != ".qor") {
        continue;
      }
      // Binary mode keeps "\r\n" and other bytes as they are on disk, since the laws compare byte
      // offsets. The directory order is unspecified, so which random damage meets which document
      // can vary between machines.
      std::ifstream file(entry.path(), std::ios::binary);
      std::stringstream text;
      text << file.rdbuf();
      documents.push_back(text.str());
    }
  }
  return documents;
}

TEST(FastPath, AgreesWithTheEngineOnGeneratedDocuments) {
  std::mt19937 random(29);
  int accepted = 0;
  int damaged_accepted = 0;
  int damaged_refused = 0;
  for (const DocumentShape shape :
       {DocumentShape{}, DocumentShape{1, 5, true}, DocumentShape{4, 1, false}}) {
    // Each shape starts again from seed 17, while random runs on across the shapes.
    DocumentGenerator generator(17, shape);
    for (int round = 0; round < 3000; ++round) {
      const std::string document = generator.document();
      expect_law(document, random);
      accepted += fast_path::fast_parse(Rule::file, document).has_value();
      for (int copy = 0; copy < 3; ++copy) {
        // Each copy starts from the intact document, so damage never adds up beyond the three
        // edits of one call.
        const std::string input = damaged(document, random);
        expect_law(input, random);
        (fast_path::fast_parse(Rule::file, input) ? damaged_accepted : damaged_refused) += 1;
      }
      // expect_law only records failures and goes on, so without this stop one disagreement could
      // be followed by thousands more. The counts below are then skipped, as they would be
      // incomplete.
      if (::testing::Test::HasFailure()) {
        return;
      }
    }
  }
  // The generator writes valid documents only, so all of them go the fast
  // way; the damage leaves a fair share of both kinds.
  EXPECT_EQ(accepted, 9000);
  // Three shapes of 3000 rounds with three copies each give 27,000 damaged texts. The bounds are
  // far below that because the draws of uniform_int_distribution differ between standard
  // libraries.
  EXPECT_GT(damaged_accepted, 2000);
  EXPECT_GT(damaged_refused, 2000);
}

TEST(FastPath, AgreesWithTheEngineOnTheExamplesAndEachOfTheirPrefixes) {
  std::mt19937 random(31);
  const std::vector<std::string> documents = sample_documents();
  // With no documents the loops below would pass without checking anything.
  ASSERT_GT(documents.size(), 5U);
  for (const std::string& document : documents) {
    // Runs from the empty prefix to the whole document, including cuts inside a word or a
    // multi-byte character. The work grows with the square of the document's length, so a long
    // example costs far more than a short one.
    for (std::size_t end = 0; end <= document.size(); ++end) {
      ASSERT_EQ(fast_path_disagreement(Rule::file, std::string_view(document).substr(0, end)), "")
          << "[" << document.substr(0, end) << "]";
    }
    for (int copy = 0; copy < 300; ++copy) {
      expect_law(damaged(document, random), random);
      if (::testing::Test::HasFailure()) {
        return;
      }
    }
  }
}

TEST(FastPath, AgreesWithTheEngineAroundTheNestingLimit) {
  std::mt19937 random(37);
  const std::size_t limit = kMaxNestingDepth;
  for (std::size_t depth = limit - 2; depth <= limit + 2; ++depth) {
    const std::string queries = repeated("SELECT 1 FROM ", depth) + "$a : \"x\";";
    // A query and its list are two levels.
    const std::string lists =
        repeated("SELECT 1 FROM [", depth / 2) + "$a" + repeated("]", depth / 2) + " : \"x\";";
    const std::string value =
        "$v = " + repeated("[SELECT 1 FROM ", depth / 2) + "$a" + repeated("]", depth / 2) + ";";
    for (const std::string& document : {queries, lists, value}) {
      expect_law(document, random);
      for (int copy = 0; copy < 20; ++copy) {
        expect_law(damaged(document, random), random);
      }
    }
    // Only the plain chain of queries has exactly depth levels at each step, so only it has its
    // verdict pinned: accepted up to the limit and refused one level above.
    EXPECT_EQ(fast_path::fast_parse(Rule::file, queries).has_value(), depth <= limit);
  }
  // The stop counts where the deepest level opens, even when a later fault
  // would have failed the text anyway.
  const std::string too_deep = repeated("SELECT 1 FROM ", limit + 1) + "$a : ;";
  // Both readings refuse this text, so the verdict can't tell them apart. The comparison of errors
  // can: one is a NestingLimitExceeded, the other a ParseFailure.
  EXPECT_EQ(fast_path_disagreement(Rule::file, too_deep), "");
}

// Documents long enough that the statement reader lets go of what it has
// read, several times, and damaged in their last part, where it reads the
// rest only: up to the end in a string or comment, a refusal there, or a last
// statement that runs on past the end.
TEST(FastPath, AgreesWithTheEngineOnLongDocumentsDamagedNearTheirEnd) {
  std::mt19937 random(43);
  DocumentGenerator generator(19, DocumentShape{});
  std::string document;
  while (document.size() < 600'000) {
    const std::string piece = generator.document();
    // An extern is accepted only ahead of other statements, so a piece with one would spoil the
    // joined document. The search also drops pieces that merely hold the word in a string or
    // comment. The newline added after each piece ends a comment that would otherwise swallow the
    // start of the next.
    if (piece.find("extern") == std::string::npos) {
      document += piece + "\n";
    }
  }
  const std::string endings[] = {"",
                                 "\n",
                                 "$z = \"unterminated",
                                 "// to the end",
                                 "$z = ;",
                                 "SELECT 1 FROM [CLASS(MATH 1010), $z",
                                 "$z = MATH 1010"};
  // If the long part were refused itself, reading would stop there and the endings would never be
  // reached.
  ASSERT_TRUE(fast_path::fast_parse(Rule::file, document).has_value());
  for (const std::string& ending : endings) {
    expect_law(document + ending, random);
  }
  for (int copy = 0; copy < 4; ++copy) {
    // At least 599,800 bytes stay intact, and the damage falls in the last 200 only.
    const std::size_t keep = document.size() - 200;
    expect_law(document.substr(0, keep) + damaged(document.substr(keep), random), random);
  }
}

// A refused document is explained from the statement where the fast path
// stopped, behind a stand-in for the statements before it: the error must be
// the engine's from the start, whichever section the statement is in and
// whatever lies between it and the last ";" accepted.
TEST(FastPath, ExplainsARefusalAsTheEngineDoesFromTheStart) {
  const std::string deep = repeated("SELECT 1 FROM ", kMaxNestingDepth + 1) + "$a : \"x\";";
  // The cases differ in the section where reading stops: still among the externs, at an extern
  // that comes too late, or among later statements. Spaces, comments and line ends follow the last
  // accepted ";" in some, and two end in a nesting stop instead of a failure.
  const std::string cases[] = {
      "extern $a; extern $b; extern ;",
      "extern $a; extern $b;\n// note\n  $c = ;",
      "extern $a;$c = 1;$",
      "extern $a; SELECT 1 FROM $a : \"x\"; extern $b;",
      "$a = 1; $b = [CLASS(\"x\"), ; $c = 2;",
      "$a = 1; SELECT 1 FROM $a : \"x\" : 2;; SELECT",
      "$a = 1;\r\n// é\r\n SELECT 1 FROM $a : \"unterminated;\n",
      "$a = 1;/* */",
      "SELECT 1 FROM $a : \"x\";   S",
      std::string("$a = 1; SELECT 1 FROM $a : \"x\" ; ").append(deep),
      std::string("extern $a; ").append(deep),
      "$a = 1; $b = 2 ; SELECT 1-",
      "$a = 1; $b = 2 ; SELECTED(AAA 1000) ;",
  };
  for (const std::string& text : cases) {
    // An accepted text would make the next check empty, as parse and the engine would agree
    // without any error to compare.
    EXPECT_FALSE(fast_path::fast_parse(Rule::file, text).has_value()) << "[" << text << "]";
    EXPECT_EQ(explanation_disagreement(text), "") << "[" << text << "]";
  }
}

// Carries the input and the verdict through the void pointer of the thread's callback. accepted
// starts as false, so a callback that never ran fails the test.
struct DeepParse {
  const std::string* document;
  bool accepted = false;
};

// The deepest documents the grammar takes, on a thread with half the stack
// that parse() guarantees to the fast path.
TEST(FastPath, TheDeepestNestingFitsInHalfTheGuaranteedStack) {
  const std::size_t limit = kMaxNestingDepth;
  const std::string documents[] = {
      repeated("SELECT 1 FROM ", limit) + "$a : \"x\";",
      repeated("SELECT 1 FROM [", limit / 2) + "$a" + repeated("]", limit / 2) + " : \"x\";",
      "$v = " + repeated("[SELECT 1 FROM ", limit / 2) + "$a" + repeated("]", limit / 2) + ";",
  };
  for (const std::string& document : documents) {
    DeepParse job{&document};
    run_on_thread_with_stack(
        kStackNeeded / 2,
        [](void* context) {
          auto& deep = *static_cast<DeepParse*>(context);
          deep.accepted = fast_path::fast_parse(Rule::file, *deep.document).has_value();
        },
        &job);
    // Prints only the first 40 bytes, as the whole text repeats its opening up to the nesting
    // limit.
    EXPECT_TRUE(job.accepted) << document.substr(0, 40);
  }
}

// The text is a C string, so a case can't contain a NUL: everything after it would be lost.
struct Case {
  const char* text;
  bool accepted;
};

// Spots where the grammar backtracks or where one word is the start of
// another.
TEST(FastPath, AgreesWithTheEngineOnTrickySpots) {
  // Neighbouring cases often differ in one detail, which shows where the verdict turns. SELECT
  // 1234 is accepted as a list after FROM, but a further FROM behind it makes the text a refusal.
  // MATH with two spaces before 1010L passes while a tab does not, and 101 and 10101 fail where
  // four digits pass.
  const Case cases[] = {
      {"SELECT 1 FROM SELECTED(\"x\") : \"d\";", true},
      {"SELECT 1 FROM SELECT(\"x\") : \"d\";", true},
      {"SELECT 1 FROM SELECT12FROMX(\"x\") : \"d\";", true},
      {"SELECT 1 FROM SELECT 1234 : \"d\";", true},
      {"SELECT 1 FROM SELECT 1234 FROM : \"d\";", false},
      {"SELECT 1 FROM [SELECT 1234, $a] : \"d\";", true},
      {"SELECT 1 FROM [LIMIT 1234L] : \"d\";", true},
      {"SELECT1FROM$a:$b:2;", true},
      {"SELECT 1 FROMCLASS(MATH 1010) : \"d\";", true},
      {"$a = CLASS(MATH 1010);", true},
      {"$a = CLASSX(MATH 1010);", true},
      {"$a = Class(MATH 1010);", true},
      {"$a = TAG(\"W\"); $b = TAG_DEPT(\"W\", \"MATH\"); $c = TAG_DEP(\"W\");", true},
      {"$a = RANGE_TAG(MATH 1000, MATH 2000, \"W\"); $b = range_dist(MATH 1000, MATH 2000);", true},
      {"$a = MA 1010; $b = A 1010; $c = MATHS 1010; $d = ABCDEFGH1010;", true},
      {"$a = MAT 1010;", true},
      {"$a = MATH  1010L;", true},
      {"$a = MATH\t1010;", false},
      {"$a = math 1010;", false},
      {"$a = mathematics 1010;", true},
      {"$a = C&I 1010; $b = &&&&1010;", true},
      {"$a = MATH& 1010;", false},
      {"$a = MATH 101;", false},
      {"$a = MATH 10101;", false},
      {"$a = 1-2; $b = 1-; $c = 7;", false},
      {"$a = 1 - 2;", false},
      {"$a = \"x\"\"y\";", true},
      {"$a = \"x\ny\";", false},
      {"$a = \"caf\xC3\xA9\";", true},
      {"$a = \"\xE2\";", false},
      {"// \xE2\n$a = 1;\n$b", false},
      {"// \xE2\n\n\n$a = 1;", true},
      {"$a//c\n=//c\r\n1//c\n;//c", true},
      {"SELECT 1 FROM $a : \"d\" // note\n ;", true},
      {"SELECT 1 FROM $a : \"d\" : ;", false},
      {"SELECT 1 FROM $a : \"d\" : $p;", true},
      {"SELECT 1-2 FROM [$a,$b,] : \"d\";", false},
      {"SELECT $n FROM [CLASS(MATH 1010),MATH 1020, SELECT 1 FROM $b] : \"d\";", true},
      {"extern $a; extern$b; $c = 1;", true},
      {"$c = 1; extern $a;", false},
      {"externs $a;", false},
      {"\r\n\t// only a comment", true},
      {"", true},
      {"SELECT 1 FROM [[$a]] : \"d\";", false},
      {"SELECT 1 FROM CLASS($a, \"b\", MATH 1010L) : \"d\" : 3;", true},
      {"SELECT 1 FROM CLASS () : \"d\";", false},
  };
  std::mt19937 random(41);
  for (const Case& c : cases) {
    EXPECT_EQ(fast_path_disagreement(Rule::file, c.text), "") << "[" << c.text << "]";
    // Agreement alone would still hold if the grammar and the fast path changed in the same way,
    // so the verdict is also stated outright. A deliberate change of the grammar has to update
    // this table.
    EXPECT_EQ(fast_path::fast_parse(Rule::file, c.text).has_value(), c.accepted)
        << "[" << c.text << "]";
    expect_law(c.text, random);
  }
}

}  // namespace
}  // namespace zavuro
