#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace zavuro {

// The nine selector function names, in the order that breaks ranking ties.
inline constexpr std::array<std::string_view, 9> FUNCTION_NAMES = {
    "CLASS", "RANGE",     "TAG_DEPT",   "TAG",      "PLACEMENT",
    "DIST",  "DIST_DEPT", "RANGE_DIST", "RANGE_TAG"};

double jaro_similarity(std::string_view a, std::string_view b);
double jaro_winkler_similarity(std::string_view a, std::string_view b);
int suggestion_key(double similarity);

// The candidate most similar to `input` (ASCII letters folded to small case on
// both sides); the last one among equals; none for an empty list.
std::optional<std::string_view> rank_suggestion(std::string_view input,
                                                std::span<const std::string_view> candidates);

std::string_view suggest_query_name(std::string_view name);

}  // namespace zavuro
