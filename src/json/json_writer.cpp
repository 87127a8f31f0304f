/*
 * Builds JSON text in one string while checking that the calls form a valid document. A stack of
 * open containers records whether each is an object and still empty, which decides commas,
 * indentation and which call may come next. Values and keys pass through a shared check before
 * writing anything; inside an object each value needs a key first. The first misuse is remembered
 * and turns later calls into no-ops, so callers can write a whole document and look at the outcome
 * once, when they finish it.
 */
#include "json/json_writer.hpp"

#include <array>
#include <charconv>
#include <utility>

namespace zavuro {

namespace {

// Only a first reservation; longer texts grow the string as usual.
constexpr std::size_t kInitialCapacity = 128;

// The two-character escape of `byte`, or 0 when it has none.
char short_escape(unsigned char byte) {
  switch (byte) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case '\b':
      return 'b';
    case '\t':
      return 't';
    case '\n':
      return 'n';
    case '\f':
      return 'f';
    case '\r':
      return 'r';
    default:
      return 0;
  }
}

// Must accept every byte that short_escape knows, since write_string asks for a short escape only
// after this test succeeds.
bool needs_escape(unsigned char byte) {
  return byte < 0x20 || byte == '"' || byte == '\\';
}

}  // namespace

JsonWriter::JsonWriter(JsonStyle style) : style_(style) {
  out_.reserve(kInitialCapacity);
}

// Keeps the first message, since later failures would mostly be consequences of it.
void JsonWriter::fail(std::string message) {
  if (ok()) {
    error_ = std::move(message);
  }
}

// Writes what goes before a value: the separator and indentation inside an
// array, nothing after a key. Returns false (and records why) when no value
// may stand here.
bool JsonWriter::start_value() {
  if (!ok()) {
    return false;
  }
  if (open_.empty()) {
    if (root_written_) {
      fail("JSON text already has a root value");
      return false;
    }
    root_written_ = true;
    return true;
  }
  Container& container = open_.back();
  if (container.is_object) {
    if (!after_key_) {
      fail("object member written without a key");
      return false;
    }
    // One flag serves all nesting levels because it is cleared here before a nested container is
    // pushed.
    after_key_ = false;
    return true;
  }
  if (!container.empty) {
    out_.push_back(',');
  }
  container.empty = false;
  write_newline_and_indent(open_.size());
  return true;
}

void JsonWriter::begin_container(bool is_object, char open) {
  // Runs before the push so that the comma and indentation are those of the parent, and so that a
  // rejected container is never opened.
  if (!start_value()) {
    return;
  }
  out_.push_back(open);
  open_.push_back(Container{.is_object = is_object, .empty = true});
}

void JsonWriter::end_container(bool is_object, char close) {
  if (!ok()) {
    return;
  }
  // A pending key also blocks the end, which would otherwise leave a member without a value.
  if (open_.empty() || open_.back().is_object != is_object || after_key_) {
    fail(is_object ? "end of object does not match an open object"
                   : "end of array does not match an open array");
    return;
  }
  const bool empty = open_.back().empty;
  open_.pop_back();
  // The container is already popped, so the closing bracket lines up with the line that opened it.
  // An empty container skips this and stays "{}" or "[]" even in Pretty style.
  if (!empty) {
    write_newline_and_indent(open_.size());
  }
  out_.push_back(close);
}

void JsonWriter::begin_object() {
  begin_container(true, '{');
}
void JsonWriter::end_object() {
  end_container(true, '}');
}
void JsonWriter::begin_array() {
  begin_container(false, '[');
}
void JsonWriter::end_array() {
  end_container(false, ']');
}

void JsonWriter::key(std::string_view name) {
  if (!ok()) {
    return;
  }
  if (open_.empty() || !open_.back().is_object || after_key_) {
    fail("key written outside an object or without a value for the previous key");
    return;
  }
  Container& object = open_.back();
  // The comma between members is written here, not in start_value, which adds nothing before a
  // value that follows a key.
  if (!object.empty) {
    out_.push_back(',');
  }
  object.empty = false;
  write_newline_and_indent(open_.size());
  write_string(name);
  out_.push_back(':');
  if (style_ == JsonStyle::Pretty) {
    out_.push_back(' ');
  }
  after_key_ = true;
}

void JsonWriter::string_value(std::string_view text) {
  if (start_value()) {
    write_string(text);
  }
}

void JsonWriter::number_value(std::uint64_t number) {
  if (!start_value()) {
    return;
  }
  // The largest 64-bit value, 18446744073709551615, has exactly 20 digits, so the conversion
  // always fits and its error code needs no check.
  std::array<char, 20> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), number);
  out_.append(digits.data(), result.ptr);
}

void JsonWriter::bool_value(bool flag) {
  if (start_value()) {
    out_.append(flag ? "true" : "false");
  }
}

void JsonWriter::null_value() {
  if (start_value()) {
    out_.append("null");
  }
}

std::expected<std::string, std::string> JsonWriter::finish() && {
  // Text with an open container, or with no value at all, is an error rather than a partial
  // result. An earlier error takes precedence.
  if (ok() && (!open_.empty() || !root_written_)) {
    fail("JSON text is incomplete");
  }
  if (!ok()) {
    return std::unexpected(std::move(error_));
  }
  return std::move(out_);
}

void JsonWriter::write_newline_and_indent(std::size_t depth) {
  if (style_ == JsonStyle::Pretty) {
    out_.push_back('\n');
    // Two spaces per open container: a member at depth 2 starts after four spaces.
    out_.append(2 * depth, ' ');
  }
}

// Escapes the quote, the backslash and every byte below 0x20; all other bytes,
// including those of multi-byte UTF-8 sequences, are copied in runs.
void JsonWriter::write_string(std::string_view text) {
  static constexpr std::string_view kHexDigits = "0123456789abcdef";
  out_.push_back('"');
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!needs_escape(byte)) {
      continue;
    }
    // Copies the plain bytes before the escaped one. For a"b this appends a, then the escaped
    // quote, and the b follows with the tail after the loop.
    out_.append(text.substr(run_start, i - run_start));
    run_start = i + 1;
    out_.push_back('\\');
    if (const char escape = short_escape(byte); escape != 0) {
      out_.push_back(escape);
    } else {
      out_.append("u00");
      out_.push_back(kHexDigits[byte >> 4]);
      out_.push_back(kHexDigits[byte & 0x0f]);
    }
  }
  out_.append(text.substr(run_start));
  out_.push_back('"');
}

}  // namespace zavuro
