#include "parser/last_appearances.hpp"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace zavuro {
namespace {

bool starts_name(char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_';
}

bool continues_name(char byte) {
  return starts_name(byte) || (byte >= '0' && byte <= '9');
}

}  // namespace

LastAppearances::LastAppearances(std::string_view text) {
  std::unordered_map<std::string_view, std::size_t> last;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  for (const char* at = begin; at < end;) {
    const char* dollar = static_cast<const char*>(std::memchr(at, '$', end - at));
    if (dollar == nullptr) {
      break;
    }
    const char* name_end = dollar + 1;
    if (name_end < end && starts_name(*name_end)) {
      while (name_end < end && continues_name(*name_end)) {
        ++name_end;
      }
      last.insert_or_assign(std::string_view(dollar, name_end - dollar),
                            static_cast<std::size_t>(dollar - begin));
    }
    at = name_end;
  }
  ends_.reserve(last.size());
  for (const auto& [name, offset] : last) {
    ends_.emplace_back(offset, name);
  }
  std::ranges::sort(ends_);
}

}  // namespace zavuro
