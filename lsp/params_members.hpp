#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qor_lsp {

// The members of a message's params that the server reads, as bits over
// kParamsMembers; of other members, and of params that are no object, it
// reads nothing. A handler that comes to read another member adds it here.
inline constexpr std::string_view kParamsMembers[] = {
    "textDocument", "position",     "range",
    "context",      "newName",      "contentChanges",
    "settings",     "capabilities", "initializationOptions",
    "id",
};
using ParamsMembers = std::uint32_t;

// The bit of `name` in kParamsMembers; none for a member never read.
std::optional<std::size_t> params_member_index(std::string_view name);
// The members of the params of `method` that the server reads; 0: none.
ParamsMembers params_members_read(std::string_view method);

}  // namespace qor_lsp
