#include "zorv_departments/departments.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/suggestions.hpp"
#include "zorv_departments/catalog.hpp"
#include "zorv_departments/catalog_text.hpp"
#include "zorv_departments/one_time_init.hpp"

namespace zavuro {

namespace {

constexpr std::size_t kDepartmentCount = count_catalog_lines(kDepartmentCatalogText);
static_assert(kDepartmentCount == 125);

// A code of at most seven bytes as one number: its length in the top byte,
// its bytes below. Two such codes are equal exactly when their keys are.
constexpr std::size_t kMaxPackedLength = 7;
constexpr std::uint64_t kNoKey = ~std::uint64_t{0};

std::uint64_t packed_code(std::string_view code) {
  std::uint64_t key = code.size();
  for (std::size_t index = 0; index < kMaxPackedLength; ++index) {
    key = key << 8 | (index < code.size() ? static_cast<unsigned char>(code[index]) : 0U);
  }
  return key;
}

// Written once under `departments_init`, then only read. All three are
// constant initialised, so they are ready before any dynamic initialisation
// can call in. The keys are those of `departments`, sorted, for the lookup
// that every class argument makes.
std::array<std::string_view, kDepartmentCount> departments;
std::array<std::uint64_t, kDepartmentCount> department_keys;
OneTimeInit departments_init;

void fill_departments() {
  fill_sorted_catalog(kDepartmentCatalogText, departments);
  std::ranges::transform(departments, department_keys.begin(), [](std::string_view code) {
    return code.size() <= kMaxPackedLength ? packed_code(code) : kNoKey;
  });
  std::ranges::sort(department_keys);
}

}  // namespace

std::span<const std::string_view> ZORV_DEPARTMENTS_LIST() {
  departments_init.run(fill_departments);
  return departments;
}

bool is_known_department(std::string_view code) {
  const std::span<const std::string_view> catalog = ZORV_DEPARTMENTS_LIST();
  if (code.size() > kMaxPackedLength) {
    return sorted_catalog_contains(catalog, code);
  }
  return std::ranges::binary_search(department_keys, packed_code(code));
}

std::optional<std::string_view> suggest_department(std::string_view code) {
  return rank_suggestion(code, ZORV_DEPARTMENTS_LIST());
}

}  // namespace zavuro
