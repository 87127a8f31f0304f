#include "parser/known_departments.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

#include "zorv_departments/departments.hpp"

namespace zavuro {
namespace {

// A code of one to four bytes as one number: its length above its bytes, so
// that no two codes share a key and none packs to zero, which marks a free
// slot.
std::uint64_t packed(std::string_view code) {
  std::uint64_t key = code.size();
  for (std::size_t at = 0; at < 4; ++at) {
    key = key << 8 | (at < code.size() ? static_cast<unsigned char>(code[at]) : 0U);
  }
  return key;
}

constexpr std::size_t kSlotBits = 9;
constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;

std::size_t home_slot(std::uint64_t key) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - kSlotBits));
}

// The catalog's codes of one to four bytes; codes of other lengths are asked
// of the catalog itself.
class PackedCatalog {
 public:
  PackedCatalog() {
    slots_.fill(0);
    for (std::string_view code : ZORV_DEPARTMENTS_LIST()) {
      if (code.empty() || code.size() > 4) {
        continue;
      }
      std::size_t slot = home_slot(packed(code));
      while (slots_[slot] != 0 && slots_[slot] != packed(code)) {
        slot = (slot + 1) % kSlots;
      }
      slots_[slot] = packed(code);
    }
  }

  bool contains(std::uint64_t key) const {
    for (std::size_t slot = home_slot(key);; slot = (slot + 1) % kSlots) {
      if (slots_[slot] == key) {
        return true;
      }
      if (slots_[slot] == 0) {
        return false;
      }
    }
  }

 private:
  std::array<std::uint64_t, kSlots> slots_;
};

}  // namespace

bool is_catalog_department(std::string_view code) {
  if (code.empty() || code.size() > 4) {
    return is_known_department(code);
  }
  static const PackedCatalog catalog;
  return catalog.contains(packed(code));
}

}  // namespace zavuro
