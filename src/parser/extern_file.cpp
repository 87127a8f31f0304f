#include "parser/extern_file.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/echoed_text.hpp"
#include "base/json_nul_byte.hpp"

namespace zavuro {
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
    message[semicolon] = ',';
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
  explicit ExternFileReader(ExternTextsBuilder& texts) : texts_(texts) {}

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

  ExternTextsBuilder& texts_;
  std::size_t depth_ = 0;
  std::string key_;
  bool top_is_object_ = true;
  std::string syntax_error_;
  std::size_t error_offset_ = 0;
  std::unordered_set<std::string> non_strings_;
};

}  // namespace

std::expected<ExternTexts, ExternFileError> read_extern_file(std::string_view content) {
  if (content.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    return std::unexpected(
        ExternFileError{std::string(":").append(line_and_column(content, content.size())),
                        "not valid JSON: the file is empty"});
  }
  ExternTextsBuilder entries;
  ExternFileReader reader(entries);
  const bool parsed = nlohmann::json::sax_parse(content, &reader);
  if (const auto nul = nul_taken_for_end(
          content, parsed ? std::nullopt : std::optional<std::size_t>(reader.error_offset()),
          reader.syntax_error().starts_with("unexpected end of input"))) {
    ExternTextsBuilder ignored;
    ExternFileReader stray_reader(ignored);
    nlohmann::json::sax_parse(stray_byte_for_nul(content, *nul), &stray_reader);
    return std::unexpected(ExternFileError{
        std::string(":").append(line_and_column(content, stray_reader.error_offset())),
        "not valid JSON: " + stray_reader.syntax_error()});
  }
  if (!parsed) {
    return std::unexpected(
        ExternFileError{std::string(":").append(line_and_column(content, reader.error_offset())),
                        "not valid JSON: " + reader.syntax_error()});
  }
  if (!reader.top_is_object()) {
    return std::unexpected(
        ExternFileError{"", "expected a JSON object of variable names to QOR texts"});
  }
  ExternTexts texts = std::move(entries).finish();
  for (const auto& entry : texts) {
    if (reader.is_non_string(entry.first)) {
      return std::unexpected(ExternFileError{
          "", "the value of " + echoed_json_string(entry.first) + " is not a string"});
    }
  }
  return texts;
}

}  // namespace zavuro
