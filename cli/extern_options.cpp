#include "extern_options.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include <nlohmann/json.hpp>

#include "input_text.hpp"
#include "parser/utf8_validation.hpp"
#include "usage_error.hpp"

namespace qor_cli {
namespace {

// nlohmann's message without its error number and position, which the
// caller gives as FILE:LINE:COLUMN, and its clauses joined by commas:
// "unexpected end of input, expected '}'".
std::string plain_json_error(std::string message) {
  auto drop_through = [&](std::string_view lead, std::string_view until) {
    if (message.starts_with(lead)) {
      if (const std::size_t end = message.find(until); end != std::string::npos) {
        message.erase(0, end + until.size());
      }
    }
  };
  drop_through("[json.exception.", "] ");
  drop_through("parse error", ": ");
  drop_through("syntax error", "- ");
  // What the lexer last read is often more than the faulty token: left out.
  if (const std::size_t last_read = message.find("; last read: "); last_read != std::string::npos) {
    const std::size_t next = message.find("; expected ", last_read + 2);
    message.erase(last_read, next == std::string::npos ? std::string::npos : next - last_read);
  }
  for (std::size_t semicolon = message.find("; "); semicolon != std::string::npos;
       semicolon = message.find("; ", semicolon)) {
    message.replace(semicolon, 1, ",");
  }
  return message;
}

// "LINE:COLUMN" of the byte at `offset` in `text` (just after its end if
// `offset` is past it), both 1-based, the column counted in characters.
std::string line_and_column(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return std::to_string(line) + ":" + std::to_string(column);
}

// Reads the --externs object as a stream of events rather than as a tree:
// nlohmann's order-keeping object looks every key up by a linear search,
// which made a file with many keys cost time quadratic in their number. The
// entries go straight into the texts, where a key given twice keeps its first
// place and its last value; values that are not strings are remembered by
// name, and nested values are skipped whole.
class ExternFileReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit ExternFileReader(zavuro::ExternTextsBuilder& texts) : texts_(texts) {}

  bool null() override { return scalar(); }
  bool boolean(bool) override { return scalar(); }
  bool number_integer(number_integer_t) override { return scalar(); }
  bool number_unsigned(number_unsigned_t) override { return scalar(); }
  bool number_float(number_float_t, const string_t&) override { return scalar(); }
  bool binary(binary_t&) override { return scalar(); }
  bool string(string_t& text) override {
    if (depth_ == 1) {
      non_strings_.erase(key_);
      texts_.assign(key_, std::move(text));
    } else if (depth_ == 0) {
      top_is_object_ = false;
    }
    return true;
  }
  bool start_object(std::size_t) override { return open(true); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& name) override {
    if (depth_ == 1) {
      key_ = name;
    }
    return true;
  }
  bool parse_error(std::size_t bytes_read, const std::string&,
                   const nlohmann::detail::exception& error) override {
    syntax_error_ = plain_json_error(error.what());
    error_offset_ = bytes_read == 0 ? 0 : bytes_read - 1;
    return false;
  }

  bool top_is_object() const { return top_is_object_; }
  const std::string& syntax_error() const { return syntax_error_; }
  // The byte offset of the last byte read when the syntax error was found.
  std::size_t error_offset() const { return error_offset_; }
  bool is_non_string(const std::string& name) const { return non_strings_.contains(name); }

 private:
  // A value that is not a string, seen at `depth_` before it opens.
  void other_value() {
    if (depth_ == 1) {
      non_strings_.insert(key_);
      texts_.assign(key_, std::string());
    } else if (depth_ == 0) {
      top_is_object_ = false;
    }
  }
  bool scalar() {
    other_value();
    return true;
  }
  bool open(bool object) {
    if (depth_ != 0 || !object) {
      other_value();
    }
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  zavuro::ExternTextsBuilder& texts_;
  std::size_t depth_ = 0;
  std::string key_;
  bool top_is_object_ = true;
  std::string syntax_error_;
  std::size_t error_offset_ = 0;
  std::unordered_set<std::string> non_strings_;
};

std::expected<void, std::string> add_file_entries(const std::string& path,
                                                  zavuro::ExternTextsBuilder& texts) {
  std::expected<std::string, std::string> content = read_input_text(path);
  if (!content) {
    return std::unexpected(content.error());
  }
  const std::string shown = input_display_name(path);
  const std::string lead = usage_error_line(shown + ": ");
  if (content->find_first_not_of(" \t\r\n") == std::string::npos) {
    return std::unexpected(usage_error_line(shown + ":" +
                                            line_and_column(*content, content->size()) +
                                            ": not valid JSON: the file is empty"));
  }
  zavuro::ExternTextsBuilder entries;
  ExternFileReader reader(entries);
  if (!nlohmann::json::sax_parse(*content, &reader)) {
    return std::unexpected(usage_error_line(shown + ":" +
                                            line_and_column(*content, reader.error_offset()) +
                                            ": not valid JSON: " + reader.syntax_error()));
  }
  if (!reader.top_is_object()) {
    return std::unexpected(lead + "expected a JSON object of variable names to QOR texts");
  }
  for (auto& [name, text] : std::move(entries).finish()) {
    if (reader.is_non_string(name)) {
      return std::unexpected(lead + "the value of \"" + name + "\" is not a string");
    }
    texts.assign(std::move(name), std::move(text));
  }
  return {};
}

std::expected<void, std::string> add_assignment(const std::string& assignment,
                                                zavuro::ExternTextsBuilder& texts) {
  if (zavuro::first_invalid_utf8(assignment)) {
    return std::unexpected(usage_error_line("an --extern value is not valid UTF-8"));
  }
  const std::size_t equals = assignment.find('=');
  if (equals == std::string::npos) {
    return std::unexpected(usage_error_line("--extern takes '$name=QOR TEXT', got: " + assignment));
  }
  std::string name = assignment.substr(0, equals);
  if (!name.starts_with('$')) {
    std::string message = "--extern '" + name + "=...': an extern name starts with '$'";
    // An empty name is what a shell leaves of "$name=..." in double quotes.
    message += name.empty() ? " (quote the option in single quotes so that the shell leaves "
                              "$name alone)"
                            : " (did you mean '$" + name + "'?)";
    return std::unexpected(usage_error_line(message));
  }
  texts.assign(std::move(name), assignment.substr(equals + 1));
  return {};
}

}  // namespace

void add_extern_options(CLI::App& command, ExternArguments& arguments) {
  command
      .add_option("--extern", arguments.assignments,
                  "Value of an extern variable, as '$name=QOR TEXT' (repeatable)")
      ->allow_extra_args(false)
      ->type_name("'$NAME=TEXT'");
  command
      .add_option("--externs", arguments.file,
                  "JSON file with an object of extern variable names to QOR texts")
      ->type_name("FILE");
}

std::expected<std::optional<zavuro::ExternTexts>, std::string> collect_extern_texts(
    const ExternArguments& arguments) {
  if (arguments.file.empty() && arguments.assignments.empty()) {
    return std::nullopt;
  }
  zavuro::ExternTextsBuilder texts;
  if (!arguments.file.empty()) {
    if (auto added = add_file_entries(arguments.file, texts); !added) {
      return std::unexpected(added.error());
    }
  }
  for (const std::string& assignment : arguments.assignments) {
    if (auto added = add_assignment(assignment, texts); !added) {
      return std::unexpected(added.error());
    }
  }
  return std::move(texts).finish();
}

}  // namespace qor_cli
