#include "zorv_departments/departments.hpp"

#include <array>

#include "parser/suggestions.hpp"
#include "zorv_departments/catalog.hpp"
#include "zorv_departments/catalog_text.hpp"
#include "zorv_departments/one_time_init.hpp"

namespace zavuro {

namespace {

constexpr std::size_t kDepartmentCount = count_catalog_lines(kDepartmentCatalogText);
static_assert(kDepartmentCount == 125);

// Written once under `departments_init`, then only read. Both are constant
// initialised, so they are ready before any dynamic initialisation can call in.
std::array<std::string_view, kDepartmentCount> departments;
OneTimeInit departments_init;

}  // namespace

std::span<const std::string_view> ZORV_DEPARTMENTS_LIST() {
  departments_init.run([] { fill_sorted_catalog(kDepartmentCatalogText, departments); });
  return departments;
}

bool is_known_department(std::string_view code) {
  return sorted_catalog_contains(ZORV_DEPARTMENTS_LIST(), code);
}

std::optional<std::string_view> suggest_department(std::string_view code) {
  return rank_suggestion(code, ZORV_DEPARTMENTS_LIST());
}

}  // namespace zavuro
