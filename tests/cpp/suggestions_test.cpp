/*
 * Pins down the scoring behind name suggestions and the choice made from it. A pair of strings
 * gets a Jaro score, a bonus for a shared prefix turns that into Jaro-Winkler, and suggestion_key
 * cuts the result to an integer in thousandths. The later tests check which name wins by that
 * ranking, first for query names and then for candidate lists given by the test. Ties matter
 * throughout: the candidate listed last wins, so the order of a list is part of the expected
 * result.
 */
#include "base/suggestions.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string_view>

namespace zavuro {
namespace {

struct SimilarityCase {
  std::string_view a;
  std::string_view b;
  double jaro;
  double jaro_winkler;
  int key;
};

// Doubles are compared exactly: ranking depends on the last bit of each score.
constexpr SimilarityCase kSimilarityCases[] = {
    {"martha", "marhta", 0.9444444444444445, 0.9611111111111111, 961},
    {"dwayne", "duane", 0.8222222222222223, 0.8400000000000001, 840},
    {"dixon", "dicksonx", 0.7666666666666666, 0.8133333333333332, 813},
    {"abcd", "bacd", 0.9166666666666666, 0.9166666666666666, 916},
    {"mth", "math", 0.9166666666666666, 0.9249999999999999, 924},
    {"abc", "abc", 1.0, 1.0, 1000},
    {"", "", 1.0, 1.0, 1000},
    {"abc", "", 0.0, 0.0, 0},
    {"", "abc", 0.0, 0.0, 0},
    {"ab", "ba", 0.0, 0.0, 0},
    // A shared first letter earns nothing while Jaro is at most 0.7.
    {"abc", "axy", 0.5555555555555555, 0.5555555555555555, 555},
    // Three shared letters weigh 0.1 * 3, which is 0.30000000000000004.
    {"abcx", "abcy", 0.8333333333333334, 0.8833333333333334, 883},
    // The prefix counts at most four letters.
    {"abcdefgh", "abcdefgx", 0.9166666666666666, 0.95, 950},
    // Lengths and positions are in characters, not bytes.
    {"caf\u00e9", "cafe", 0.8333333333333334, 0.8833333333333334, 883},
    {"\u00e9a", "ea", 0.6666666666666666, 0.6666666666666666, 666},
};

TEST(SimilarityTest, JaroJaroWinklerAndKeyMatchTheTable) {
  for (const SimilarityCase& c : kSimilarityCases) {
    SCOPED_TRACE(testing::Message() << "a=\"" << c.a << "\" b=\"" << c.b << "\"");
    EXPECT_EQ(jaro_similarity(c.a, c.b), c.jaro);
    EXPECT_EQ(jaro_winkler_similarity(c.a, c.b), c.jaro_winkler);
    EXPECT_EQ(suggestion_key(jaro_winkler_similarity(c.a, c.b)), c.key);
  }
}

// The similarity functions do not fold case themselves, so "ABC" and "abc" have no character in
// common. Folding belongs to the ranking, which the tests below cover.
TEST(SimilarityTest, SimilarityIsCaseSensitive) {
  EXPECT_EQ(jaro_winkler_similarity("ABC", "abc"), 0.0);
}

TEST(SuggestionKeyTest, TruncatesAndSaturates) {
  EXPECT_EQ(suggestion_key(0.9249999999999999), 924);
  EXPECT_EQ(suggestion_key(0.9999), 999);
  // -0.0019 * 1000 is -1.9, which is cut toward zero to -1; rounding down would give -2.
  EXPECT_EQ(suggestion_key(-0.0019), -1);
  // Converting NaN or an out-of-range double to int is undefined in C++, so these inputs need
  // defined results: 0 for NaN and the nearest int limit for the rest.
  EXPECT_EQ(suggestion_key(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(suggestion_key(1e300), std::numeric_limits<int>::max());
  EXPECT_EQ(suggestion_key(std::numeric_limits<double>::infinity()),
            std::numeric_limits<int>::max());
  EXPECT_EQ(suggestion_key(-1e300), std::numeric_limits<int>::min());
}

struct SuggestionCase {
  std::string_view input;
  std::string_view expected;
};

TEST(SuggestQueryNameTest, PicksTheNearestFunctionName) {
  constexpr SuggestionCase kCases[] = {
      {"Class", "CLASS"},
      {"CLAS", "CLASS"},
      {"RANGETAG", "RANGE_TAG"},
      {"TAGDEPT", "TAG_DEPT"},
      {"TAGS", "TAG"},
      {"PLACE", "PLACEMENT"},
      {"Dist_Dpt", "DIST_DEPT"},
      {"range_dst", "RANGE_DIST"},
      // Ties go to the name listed last.
      {"ae", "RANGE_TAG"},
      {"cn", "RANGE"},
      {"foo", "RANGE_TAG"},
      {"x", "RANGE_TAG"},
      {"", "RANGE_TAG"},
  };
  for (const SuggestionCase& c : kCases) {
    EXPECT_EQ(suggest_query_name(c.input), c.expected) << "input \"" << c.input << "\"";
  }
}

TEST(SuggestQueryNameTest, KeysOfTheCloseCalls) {
  // The winners above are decided by these keys; they pin down the folding and
  // the order in which the ranking compares.
  const auto key = [](std::string_view a, std::string_view b) {
    // Nothing is folded here, so the pairs below are written in lower case, the form in which the
    // ranking compares them.
    return suggestion_key(jaro_winkler_similarity(a, b));
  };
  // All four letters of "clas" match, so Jaro is (4/4 + 4/5 + 1) / 3 = 0.9333. The four-letter
  // prefix then adds 0.4 * 0.0667, which gives 0.96.
  EXPECT_EQ(key("clas", "class"), 960);
  EXPECT_EQ(key("rangetag", "range_tag"), 977);
  EXPECT_EQ(key("rangetag", "range"), 925);
  EXPECT_EQ(key("rangetag", "range_dist"), 870);
  EXPECT_EQ(key("tagdept", "tag_dept"), 970);
  EXPECT_EQ(key("tagdept", "tag"), 866);
  EXPECT_EQ(key("tags", "tag"), 941);
  EXPECT_EQ(key("place", "placement"), 911);
  EXPECT_EQ(key("dist_dpt", "dist_dept"), 977);
  EXPECT_EQ(key("dist_dpt", "dist"), 900);
  EXPECT_EQ(key("range_dst", "range_dist"), 980);
  // Two names reach 740 for "ae", and the table above expects RANGE_TAG. The pair for "cn" ties at
  // 566 in the same way.
  EXPECT_EQ(key("ae", "placement"), 740);
  EXPECT_EQ(key("ae", "range_tag"), 740);
  EXPECT_EQ(key("cn", "class"), 566);
  EXPECT_EQ(key("cn", "range"), 566);
}

// The order counts: PHYS stands last, so it wins whenever all six score the same.
constexpr std::array<std::string_view, 6> kSmallCatalog = {"CHEM", "ECON", "ENGL",
                                                           "HIST", "MATH", "PHYS"};

// "ZZZZ" and "&&&" share no character with any department, so every score is 0 and PHYS wins as
// the last entry. "math" finds MATH because case is folded before scoring.
TEST(RankSuggestionTest, PicksTheNearestDepartment) {
  constexpr SuggestionCase kCases[] = {
      {"MATX", "MATH"}, {"MTH", "MATH"}, {"ECN", "ECON"},  {"HSTY", "HIST"},
      {"ZZZZ", "PHYS"}, {"&&&", "PHYS"}, {"math", "MATH"}, {"PHYS", "PHYS"},
  };
  for (const SuggestionCase& c : kCases) {
    EXPECT_EQ(rank_suggestion(c.input, kSmallCatalog), c.expected) << "input \"" << c.input << "\"";
  }
}

TEST(RankSuggestionTest, ReturnsTheCandidateAsListed) {
  // "xyz" shares no letter with the input and stands last, so it would win if "Math" also scored
  // 0.
  constexpr std::array<std::string_view, 2> kCandidates = {"Math", "xyz"};
  EXPECT_EQ(rank_suggestion("MATH", kCandidates), "Math");
}

TEST(RankSuggestionTest, FoldsOnlyAsciiCapitals) {
  // "\u00c9" is not folded to "\u00e9", so both candidates score 0 and the
  // later one wins.
  constexpr std::array<std::string_view, 2> kCandidates = {"\u00e9", "x"};
  EXPECT_EQ(rank_suggestion("\u00c9", kCandidates), "x");
  // An exact match beats the later "x", which shows that the result above comes from a tie and not
  // from a preference for "x".
  EXPECT_EQ(rank_suggestion("\u00e9", kCandidates), "\u00e9");
}

TEST(RankSuggestionTest, EmptyCandidateListGivesNone) {
  // Without candidates there is no last entry to fall back on, so the result is nullopt and not an
  // empty name.
  EXPECT_EQ(rank_suggestion("MATH", {}), std::nullopt);
}

}  // namespace
}  // namespace zavuro
