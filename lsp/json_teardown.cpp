#include "json_teardown.hpp"

#include <array>
#include <cstddef>
#include <iterator>

namespace qor_lsp {
namespace {

bool holds_members(const nlohmann::json& value) {
  return (value.is_array() || value.is_object()) && !value.empty();
}

// The last member of a container that holds some.
nlohmann::json& last_member(nlohmann::json& container) {
  if (container.is_array()) {
    return container.get_ref<nlohmann::json::array_t&>().back();
  }
  return std::prev(container.get_ref<nlohmann::json::object_t&>().end())->second;
}

void remove_last_member(nlohmann::json& container) {
  if (container.is_array()) {
    container.get_ref<nlohmann::json::array_t&>().pop_back();
  } else {
    auto& members = container.get_ref<nlohmann::json::object_t&>();
    members.erase(std::prev(members.end()));
  }
}

}  // namespace

void tear_down(nlohmann::json& value) noexcept {
  // Leaves are removed from the last member inwards; the path down is kept
  // for as deep as it fits, and found again from the top past that.
  std::array<nlohmann::json*, 256> path{};
  std::size_t depth = 0;
  path[depth++] = &value;
  while (depth > 0) {
    nlohmann::json& at = *path[depth - 1];
    if (!holds_members(at)) {
      at = nullptr;
      --depth;
      if (depth == 0 && holds_members(value)) {
        path[depth++] = &value;
      }
      continue;
    }
    nlohmann::json& last = last_member(at);
    if (!holds_members(last)) {
      remove_last_member(at);
    } else if (depth < path.size()) {
      path[depth++] = &last;
    } else {
      depth = 0;
      path[depth++] = &last;
    }
  }
}

}  // namespace qor_lsp
