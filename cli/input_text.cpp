#include "input_text.hpp"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "parser/utf8_validation.hpp"

namespace qor_cli {
namespace {

std::string input_error(const std::string& argument, const std::string& what) {
  return "qor: " + input_display_name(argument) + ": " + what;
}

std::string system_error_text(int error_number) {
  return std::error_code(error_number, std::generic_category()).message();
}

// Reads to the end. C streams, unlike iostreams, tell a read error from the
// end of the input, so a failing device never passes for a shorter file.
std::expected<std::string, std::string> read_stream(std::FILE* stream,
                                                    const std::string& argument) {
  std::string content;
  char buffer[1 << 16];
  while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, stream)) {
    content.append(buffer, count);
  }
  if (std::ferror(stream) != 0) {
    return std::unexpected(input_error(argument, "read failed: " + system_error_text(errno)));
  }
  return content;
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
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    return std::unexpected(input_error(path, system_error_text(errno)));
  }
  return read_stream(file.get(), path);
}

}  // namespace

std::string input_display_name(const std::string& argument) {
  return argument == kStandardInputArgument ? "<stdin>" : argument;
}

std::expected<std::string, std::string> read_input_text(const std::string& argument) {
  std::expected<std::string, std::string> text =
      argument == kStandardInputArgument ? read_stream(stdin, argument) : read_file(argument);
  if (!text) {
    return text;
  }
  if (std::optional<std::size_t> offset = zavuro::first_invalid_utf8(*text)) {
    return std::unexpected(
        input_error(argument, "not valid UTF-8 at byte offset " + std::to_string(*offset)));
  }
  return text;
}

}  // namespace qor_cli
