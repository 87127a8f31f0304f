#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace zavuro {

enum class JsonStyle : std::uint8_t {
  Compact,  // no whitespace outside strings
  Pretty,   // one member or element per line, two-space indentation
};

// Streams JSON text into one output buffer. Calls must nest properly (a key
// before every value inside an object, no key inside an array, matching ends);
// the first misuse is recorded, every later call is ignored, and `finish`
// reports it.
class JsonWriter {
 public:
  explicit JsonWriter(JsonStyle style);

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();

  void key(std::string_view name);
  void string_value(std::string_view text);
  void number_value(std::uint64_t number);
  void bool_value(bool flag);
  void null_value();

  // The finished text, or the message of the first misuse.
  std::expected<std::string, std::string> finish() &&;

 private:
  struct Container {
    bool is_object = false;
    bool empty = true;
  };

  bool ok() const { return error_.empty(); }
  void fail(std::string message);
  bool start_value();
  void begin_container(bool is_object, char open);
  void end_container(bool is_object, char close);
  void write_newline_and_indent(std::size_t depth);
  void write_string(std::string_view text);

  JsonStyle style_;
  std::string out_;
  std::vector<Container> open_;
  bool after_key_ = false;
  bool root_written_ = false;
  std::string error_;
};

}  // namespace zavuro
