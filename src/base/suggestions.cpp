/*
 * Scores how alike two UTF-8 texts are and picks the candidate closest to an input. Texts become
 * code points first, so a multi-byte character counts as one; the Jaro score is then raised for a
 * shared prefix. Ranking folds ASCII capitals and compares whole thousandths, so scores that
 * differ by less can tie, while the two similarity functions compare letters as they stand.
 */
#include "base/suggestions.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace zavuro {

namespace {

using CodePoints = std::vector<char32_t>;

// Only the lead byte is looked at; a continuation byte in lead position counts as a sequence of
// one.
std::size_t utf8_sequence_length(unsigned char lead) {
  if (lead >= 0xF0) {
    return 4;
  }
  if (lead >= 0xE0) {
    return 3;
  }
  if (lead >= 0xC0) {
    return 2;
  }
  return 1;
}

// Decodes UTF-8 text into `out` (replacing its contents). The input is valid
// UTF-8; a truncated sequence at the end still yields one code point.
void decode_utf8(std::string_view text, CodePoints& out) {
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = std::min(utf8_sequence_length(lead), text.size() - i);
    // The shifted mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
    char32_t value = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
      value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    }
    out.push_back(value);
    i += length;
  }
}

// Small letters for ASCII capitals only; every other character is kept.
void fold_ascii_capitals(CodePoints& text) {
  for (char32_t& c : text) {
    if (c >= U'A' && c <= U'Z') {
      c += U'a' - U'A';
    }
  }
}

double jaro(const CodePoints& a, const CodePoints& b) {
  const std::size_t la = a.size();
  const std::size_t lb = b.size();
  if (la == 0 && lb == 0) {
    return 1.0;
  }
  if (la == 0 || lb == 0) {
    return 0.0;
  }
  const std::size_t half = std::max(la, lb) / 2;
  // Characters match only this far apart: two texts of six give half 3 and window 2. The test for
  // zero keeps the unsigned subtraction from wrapping for one-character texts.
  const std::size_t window = half > 0 ? half - 1 : 0;

  std::vector<bool> b_matched(lb, false);
  CodePoints a_matches;
  for (std::size_t i = 0; i < la; ++i) {
    const std::size_t low = i > window ? i - window : 0;
    const std::size_t high = std::min(lb, i + window + 1);
    for (std::size_t j = low; j < high; ++j) {
      if (!b_matched[j] && a[i] == b[j]) {
        // Each character of b is used once, so repeated letters in a cannot all match the same
        // one.
        b_matched[j] = true;
        a_matches.push_back(a[i]);
        break;
      }
    }
  }
  const std::size_t m = a_matches.size();
  if (m == 0) {
    return 0.0;
  }

  // Walks the matches in b's order against those in a's order. MARTHA and MARHTA match in all six
  // but differ at T and H: two mismatches make one transposition, and the score is (1 + 1 + 5/6) /
  // 3, about 0.944.
  std::size_t mismatched_pairs = 0;
  std::size_t next_a_match = 0;
  for (std::size_t j = 0; j < lb; ++j) {
    if (b_matched[j]) {
      if (b[j] != a_matches[next_a_match]) {
        ++mismatched_pairs;
      }
      ++next_a_match;
    }
  }
  const std::size_t t = mismatched_pairs / 2;

  const auto md = static_cast<double>(m);
  return ((md / static_cast<double>(la) + md / static_cast<double>(lb)) +
          static_cast<double>(m - t) / md) /
         3.0;
}

double jaro_winkler(const CodePoints& a, const CodePoints& b) {
  const double j = jaro(a, b);
  if (!(j > 0.7)) {
    return j;
  }
  // At most four leading characters count, so the weight stays within 0.4. MARTHA and MARHTA share
  // three, which lifts 0.944 to about 0.961.
  const std::size_t limit = std::min({a.size(), b.size(), std::size_t{4}});
  std::size_t prefix = 0;
  while (prefix < limit && a[prefix] == b[prefix]) {
    ++prefix;
  }
  const double weight = 0.1 * static_cast<double>(prefix);
  return (1.0 - j) * weight + j;
}

// Applies a similarity over characters to two UTF-8 texts.
template <typename Similarity>
double of_code_points(std::string_view a, std::string_view b, Similarity similarity) {
  CodePoints a_points;
  CodePoints b_points;
  decode_utf8(a, a_points);
  decode_utf8(b, b_points);
  return similarity(a_points, b_points);
}

}  // namespace

double jaro_similarity(std::string_view a, std::string_view b) {
  return of_code_points(a, b, jaro);
}

double jaro_winkler_similarity(std::string_view a, std::string_view b) {
  return of_code_points(a, b, jaro_winkler);
}

int suggestion_key(double similarity) {
  // The cast cuts off the fraction, so 0.9611 becomes 961. NaN and values outside int are handled
  // first, because converting them is undefined.
  const double scaled = similarity * 1000.0;
  if (std::isnan(scaled)) {
    return 0;
  }
  if (scaled >= 2147483648.0) {
    return std::numeric_limits<int>::max();
  }
  if (scaled < -2147483648.0) {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(scaled);
}

std::optional<std::string_view> rank_suggestion(std::string_view input,
                                                std::span<const std::string_view> candidates) {
  CodePoints folded_input;
  decode_utf8(input, folded_input);
  fold_ascii_capitals(folded_input);

  std::optional<std::string_view> best;
  int best_key = 0;
  CodePoints folded_candidate;
  for (std::string_view candidate : candidates) {
    decode_utf8(candidate, folded_candidate);
    fold_ascii_capitals(folded_candidate);
    const int key = suggestion_key(jaro_winkler(folded_input, folded_candidate));
    // Equal keys go to the later candidate.
    if (!best || key >= best_key) {
      // The result views the candidate's own characters, unfolded, so it lives only as long as
      // they do.
      best = candidate;
      best_key = key;
    }
  }
  return best;
}

std::string_view suggest_query_name(std::string_view name) {
  // FUNCTION_NAMES is never empty, so there is always a suggestion.
  return *rank_suggestion(name, FUNCTION_NAMES);
}

}  // namespace zavuro
