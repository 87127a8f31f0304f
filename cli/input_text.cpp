#include "input_text.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <system_error>

#include "utf8_validation.hpp"

namespace qor_cli {
namespace {

std::string input_error(const std::string& argument, const std::string& what) {
  return "qor: " + input_display_name(argument) + ": " + what;
}

std::expected<std::string, std::string> read_stream(std::istream& in, const std::string& argument) {
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) {
    return std::unexpected(input_error(argument, "read failed"));
  }
  return std::move(content).str();
}

std::expected<std::string, std::string> read_file(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error) {
    return std::unexpected(input_error(path, error.message()));
  }
  if (std::filesystem::is_directory(status)) {
    return std::unexpected(input_error(path, "is a directory"));
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return std::unexpected(input_error(path, "cannot be opened for reading"));
  }
  return read_stream(file, path);
}

}  // namespace

std::string input_display_name(const std::string& argument) {
  return argument == kStandardInputArgument ? "<stdin>" : argument;
}

std::expected<std::string, std::string> read_input_text(const std::string& argument) {
  std::expected<std::string, std::string> text =
      argument == kStandardInputArgument ? read_stream(std::cin, argument) : read_file(argument);
  if (!text) {
    return text;
  }
  if (std::optional<std::size_t> offset = first_invalid_utf8(*text)) {
    return std::unexpected(
        input_error(argument, "not valid UTF-8 at byte offset " + std::to_string(*offset)));
  }
  return text;
}

}  // namespace qor_cli
