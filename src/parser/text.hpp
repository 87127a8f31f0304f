#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace zavuro {

// An immutable text of 16 bytes: up to 15 bytes are held inline, a longer text
// lives in one block shared by its copies (counted atomically, so copies may
// be made and dropped on several threads). Copying never allocates.
class Text {
 public:
  static constexpr std::size_t kLongestInline = 15;

  Text() noexcept = default;
  Text(std::string_view text) {  // NOLINT(google-explicit-constructor)
    if (text.size() <= kLongestInline) {
      copy_short(text);
      bytes_[kTagByte] = static_cast<unsigned char>(text.size());
    } else {
      share(text);
    }
  }
  Text(const char* text) : Text(std::string_view(text)) {}
  Text(const std::string& text) : Text(std::string_view(text)) {}

  Text(const Text& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    if (is_shared()) {
      add_reference();
    }
  }
  Text(Text&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.bytes_[kTagByte] = 0;
  }
  Text& operator=(const Text& other) noexcept {
    Text copy(other);
    swap(copy);
    return *this;
  }
  Text& operator=(Text&& other) noexcept {
    Text taken(std::move(other));
    swap(taken);
    return *this;
  }
  ~Text() {
    if (is_shared()) {
      drop_reference();
    }
  }

  std::string_view view() const noexcept {
    if (is_shared()) {
      return shared_view();
    }
    return std::string_view(reinterpret_cast<const char*>(bytes_), bytes_[kTagByte]);
  }
  operator std::string_view() const noexcept { return view(); }  // NOLINT
  std::size_t size() const noexcept { return view().size(); }
  bool empty() const noexcept { return size() == 0; }

  friend bool operator==(const Text& a, const Text& b) noexcept { return a.view() == b.view(); }
  friend bool operator==(const Text& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const Text& a, const char* b) noexcept { return a.view() == b; }
  friend bool operator==(const Text& a, const std::string& b) noexcept { return a.view() == b; }

 private:
  // The last byte: the length of an inline text, or kShared.
  static constexpr std::size_t kTagByte = 15;
  static constexpr unsigned char kShared = 0xFF;

  bool is_shared() const noexcept { return bytes_[kTagByte] == kShared; }
  void swap(Text& other) noexcept {
    unsigned char held[sizeof bytes_];
    std::memcpy(held, bytes_, sizeof bytes_);
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    std::memcpy(other.bytes_, held, sizeof bytes_);
  }
  // Copies `text`, at most kLongestInline bytes, to the start of bytes_ in
  // two copies of a fixed size that may overlap, which compile to a few
  // moves where a call to memcpy would cost more than the copy.
  void copy_short(std::string_view text) noexcept {
    const char* from = text.data();
    const std::size_t size = text.size();
    if (size >= 8) {
      std::memcpy(bytes_, from, 8);
      std::memcpy(bytes_ + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
      std::memcpy(bytes_, from, 4);
      std::memcpy(bytes_ + size - 4, from + size - 4, 4);
    } else if (size > 0) {
      bytes_[0] = static_cast<unsigned char>(from[0]);
      bytes_[size / 2] = static_cast<unsigned char>(from[size / 2]);
      bytes_[size - 1] = static_cast<unsigned char>(from[size - 1]);
    }
  }
  // Holds `text`, longer than kLongestInline, in a new shared block.
  void share(std::string_view text);
  std::string_view shared_view() const noexcept;
  void add_reference() const noexcept;
  void drop_reference() noexcept;

  alignas(8) unsigned char bytes_[16]{};
};
static_assert(sizeof(Text) == 16);

}  // namespace zavuro
