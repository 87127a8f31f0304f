#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace zavuro {

// A department code of at most four bytes, held inline. Unused bytes are zero,
// so that equal codes are equal byte arrays.
class DepartmentCode {
 public:
  static constexpr std::size_t kLongest = 4;

  DepartmentCode() = default;
  // Implicit, so that a code is written as the text it is. A longer text is an
  // internal fault: every code comes from the catalog or the grammar.
  DepartmentCode(std::string_view code) {  // NOLINT(google-explicit-constructor)
    if (code.size() > kLongest) {
      fail_too_long(code);
    }
    // A fixed count of steps, so that the copy is a few moves, not a call.
    for (std::size_t i = 0; i < kLongest; ++i) {
      bytes_[i] = i < code.size() ? code[i] : '\0';
    }
  }
  DepartmentCode(const char* code) : DepartmentCode(std::string_view(code)) {}
  DepartmentCode(const std::string& code) : DepartmentCode(std::string_view(code)) {}

  std::size_t size() const {
    std::size_t size = 0;
    while (size < kLongest && bytes_[size] != '\0') {
      ++size;
    }
    return size;
  }
  std::string_view view() const { return std::string_view(bytes_.data(), size()); }
  operator std::string_view() const { return view(); }  // NOLINT(google-explicit-constructor)

  bool operator==(const DepartmentCode&) const = default;
  friend bool operator==(const DepartmentCode& code, std::string_view text) {
    return code.view() == text;
  }
  friend bool operator==(const DepartmentCode& code, const char* text) {
    return code.view() == text;
  }

 private:
  [[noreturn]] static void fail_too_long(std::string_view code);

  std::array<char, kLongest> bytes_{};
};

}  // namespace zavuro
