#include "zorv_departments/departments.hpp"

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

// The keys of the catalog in an open-addressed table at most half full, for
// the lookup that every class argument makes: a probe or two, no comparison
// of texts.
constexpr std::size_t kKeySlotBits = 8;
constexpr std::size_t kKeySlots = std::size_t{1} << kKeySlotBits;
static_assert(kDepartmentCount * 2 <= kKeySlots);

std::size_t home_slot(std::uint64_t key) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - kKeySlotBits));
}
std::size_t next_slot(std::size_t slot) {
  return (slot + 1) & (kKeySlots - 1);
}

// Written once under `departments_init`, then only read. All three are
// constant initialised, so they are ready before any dynamic initialisation
// can call in.
std::array<std::string_view, kDepartmentCount> departments;
std::array<std::uint64_t, kKeySlots> department_key_slots;
OneTimeInit departments_init;

void fill_departments() {
  fill_sorted_catalog(kDepartmentCatalogText, departments);
  department_key_slots.fill(kNoKey);
  for (std::string_view code : departments) {
    if (code.size() > kMaxPackedLength) {
      continue;
    }
    const std::uint64_t key = packed_code(code);
    std::size_t slot = home_slot(key);
    while (department_key_slots[slot] != kNoKey && department_key_slots[slot] != key) {
      slot = next_slot(slot);
    }
    department_key_slots[slot] = key;
  }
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
  const std::uint64_t key = packed_code(code);
  for (std::size_t slot = home_slot(key);; slot = next_slot(slot)) {
    if (department_key_slots[slot] == key) {
      return true;
    }
    if (department_key_slots[slot] == kNoKey) {
      return false;
    }
  }
}

std::optional<std::string_view> suggest_department(std::string_view code) {
  return rank_suggestion(code, ZORV_DEPARTMENTS_LIST());
}

}  // namespace zavuro
