/*
 * Loads one input whole into memory and passes it on only if it is valid UTF-8. Standard input and
 * files meet in the same descriptor reader; a file is first checked and opened by path. A failure
 * at any step becomes one finished message through the same helper, so a caller can print it
 * unchanged.
 */
#include "input_text.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "bounded_read.hpp"
#include "file_descriptor.hpp"
#include "parser/utf8_validation.hpp"

namespace qor_cli {
namespace {

// Uses the display name, so a failure on "-" starts with "qor: <stdin>: ".
std::string input_error(const std::string& argument, const std::string& what) {
  return "qor: " + input_display_name(argument) + ": " + what;
}

std::string system_error_text(int error_number) {
  return std::error_code(error_number, std::generic_category()).message();
}

std::expected<std::string, std::string> read_descriptor(int descriptor,
                                                        const std::string& argument) {
  std::expected<std::string, ReadError> content = read_to_end(descriptor);
  if (!content) {
    return std::unexpected(input_error(argument, read_error_text(content.error())));
  }
  // The two expected types differ in their error type, so the text is moved out and wrapped anew
  // instead of returning `content` itself.
  return std::move(*content);
}

// Any file that can be read to its end, pipes and process substitutions too.
std::expected<std::string, std::string> read_file(const std::string& path) {
  std::error_code error;
  // Follows links, so a link to a directory is refused below like the directory itself.
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error) {
    return std::unexpected(input_error(path, error.message()));
  }
  // Opening a directory for reading succeeds on POSIX systems and only the read fails, so it is
  // turned away before the open.
  if (std::filesystem::is_directory(status)) {
    return std::unexpected(input_error(path, "is a directory"));
  }
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.is_open()) {
    return std::unexpected(input_error(path, system_error_text(errno)));
  }
  return read_descriptor(file.get(), path);
}

}  // namespace

std::string input_display_name(const std::string& argument) {
  return argument == kStandardInputArgument ? "<stdin>" : argument;
}

std::expected<std::string, std::string> validated_input_text(std::string text,
                                                             const std::string& argument) {
  // Tests whether an offset is present, not its value: a bad first byte gives offset 0 and is
  // still reported.
  if (std::optional<std::size_t> offset = zavuro::first_invalid_utf8(text)) {
    return std::unexpected(
        input_error(argument, "not valid UTF-8 at byte offset " + std::to_string(*offset)));
  }
  return text;
}

std::expected<std::string, std::string> read_input_text(const std::string& argument) {
  std::expected<std::string, std::string> text = argument == kStandardInputArgument
                                                     ? read_descriptor(STDIN_FILENO, argument)
                                                     : read_file(argument);
  if (!text) {
    return text;
  }
  return validated_input_text(std::move(*text), argument);
}

}  // namespace qor_cli
