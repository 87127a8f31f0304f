/*
 * Scans a text once for "$" followed by a name and keeps, for each distinct name, the offset of
 * its latest "$". The scan fills a hash table, whose entries are then copied into a vector sorted
 * by offset for for_each_ending_before to walk forward. Names are views into the scanned text, so
 * that text must outlive the object.
 */
#include "parser/last_appearances.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "parser/name_hash.hpp"

namespace zavuro {
namespace {

// The bytes of a name: 1 for those it may start with, 2 for the digits.
constexpr std::array<std::uint8_t, 256> kNameBytes = [] {
  std::array<std::uint8_t, 256> bytes{};
  for (int byte = 'a'; byte <= 'z'; ++byte) {
    bytes[byte] = 1;
    bytes[byte - 'a' + 'A'] = 1;
  }
  bytes['_'] = 1;
  for (int byte = '0'; byte <= '9'; ++byte) {
    bytes[byte] = 2;
  }
  return bytes;
}();

std::uint8_t name_byte(char byte) {
  return kNameBytes[static_cast<unsigned char>(byte)];
}

// Names and their last offsets, open-addressed: a document names a variable
// every few dozen bytes, so each appearance must cost a hash and a probe.
class LastOffsets {
 public:
  LastOffsets() : slots_(64) {}

  void record(std::string_view name, std::size_t offset) {
    // Growing first keeps the table at most half full, so find() always meets a match or a free
    // slot and ends. With 64 slots, the 33rd name doubles the table to 128.
    if (2 * (used_ + 1) > slots_.size()) {
      grow();
    }
    Slot& slot = find(slots_, name, name_hash(name));
    // A null data pointer marks a free slot; a recorded name points into the text.
    if (slot.name.data() == nullptr) {
      slot.name = name;
      ++used_;
    }
    slot.offset = offset;
  }

  template <class Visit>
  void for_each(Visit&& visit) const {
    for (const Slot& slot : slots_) {
      if (slot.name.data() != nullptr) {
        visit(slot.name, slot.offset);
      }
    }
  }

  std::size_t size() const { return used_; }

 private:
  struct Slot {
    std::string_view name;
    std::size_t offset = 0;
  };

  static Slot& find(std::vector<Slot>& slots, std::string_view name, std::size_t hash) {
    // The mask replaces a modulo and needs a power of two, which 64 and doubling keep.
    const std::size_t mask = slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      Slot& slot = slots[at];
      if (slot.name.data() == nullptr || slot.name == name) {
        return slot;
      }
    }
  }

  void grow() {
    std::vector<Slot> larger(slots_.size() * 2);
    for (const Slot& slot : slots_) {
      if (slot.name.data() != nullptr) {
        find(larger, slot.name, name_hash(slot.name)) = slot;
      }
    }
    slots_ = std::move(larger);
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace

LastAppearances::LastAppearances(std::string_view text) {
  LastOffsets last;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  for (const char* at = begin; at < end;) {
    const char* dollar = static_cast<const char*>(std::memchr(at, '$', end - at));
    if (dollar == nullptr) {
      break;
    }
    const char* name_end = dollar + 1;
    // In "$1a" a digit follows, so nothing is recorded and the scan resumes at "1"; in "$$a" it
    // resumes at the second "$", which does start a name.
    if (name_end < end && name_byte(*name_end) == 1) {
      while (name_end < end && name_byte(*name_end) != 0) {
        ++name_end;
      }
      last.record(std::string_view(dollar, name_end - dollar),
                  static_cast<std::size_t>(dollar - begin));
    }
    at = name_end;
  }
  ends_.reserve(last.size());
  last.for_each(
      [&](std::string_view name, std::size_t offset) { ends_.emplace_back(offset, name); });
  std::ranges::sort(ends_);
}

}  // namespace zavuro
