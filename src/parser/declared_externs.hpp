#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavuro {

// The variables a document declares `extern`, "$" included, in the order of
// their declarations; nullopt when the text does not parse. Only the grammar
// is applied, so a document whose values fail to build still gives its names.
std::optional<std::vector<std::string>> declared_extern_names(std::string_view text);

}  // namespace zavuro
