#pragma once

#include <expected>
#include <string>

#include "parser/model.hpp"

namespace zavuro {

// The document as JSON: members in field order, variants as one-member objects
// named by the variant. The error side carries the writer's message; a
// well-formed document never produces one.
std::expected<std::string, std::string> encode_json_compact(const QORQueryFile& file);
std::expected<std::string, std::string> encode_json_pretty(const QORQueryFile& file);

}  // namespace zavuro
