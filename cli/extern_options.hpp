#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "CLI/CLI.hpp"
#include "parser/extern_texts.hpp"

namespace qor_cli {

struct ExternArguments {
  std::vector<std::string> assignments;  // each "$name=QOR TEXT"
  std::string file;                      // a JSON object of names to QOR texts
  bool file_given = false;               // --externs given, even as ''
};

// Adds --extern and --externs to a command.
void add_extern_options(CLI::App& command, ExternArguments& arguments);

// The extern texts the arguments give: the file's entries in its order, then
// each --extern in order. As in a dict, a name given again keeps its first
// place and takes the later text. Nullopt when neither option was given. The
// error is a usage error, one line.
std::expected<std::optional<zavuro::ExternTexts>, std::string> collect_extern_texts(
    const ExternArguments& arguments);

}  // namespace qor_cli
