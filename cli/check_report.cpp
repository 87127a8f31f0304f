/*
 * Turns the result of each checked input into the text for standard output, with one function per
 * format behind file_output, and builds the closing summary. An invalid file's errors pass through
 * each_error in every format, so the first and the later ones are shown alike. Nothing is printed
 * here: the functions return text, which is empty when a format has nothing to say. Unreadable and
 * faulted files yield no text in any format and show up only in the summary's count.
 */
#include "check_report.hpp"

#include <algorithm>

#include "base/internal_fault.hpp"
#include "diagnostic_lines.hpp"
#include "json/json_writer.hpp"
#include "parser/utf8_validation.hpp"

namespace qor_cli {
namespace {

using Status = CheckedFile::Status;

// The report of each error of an invalid file, in order.
template <typename Report>
std::string each_error(const CheckedFile& file, Report report) {
  // The first error is reported without a test of the status, so callers must pass an Invalid
  // file; for others it is a blank summary.
  std::string text = report(file.error);
  for (const ErrorSummary& error : file.later_errors) {
    text += report(error);
  }
  return text;
}

std::string human_output(const CheckedFile& file, bool verbose) {
  if (file.status == Status::Invalid) {
    return each_error(file, [&](const ErrorSummary& error) {
      return human_error_report(file.name, error) + "\n";
    });
  }
  if (file.status == Status::Valid && verbose) {
    return file.name + ": ok\n";
  }
  return "";
}

// A missing number is written as null instead of dropping the key, so the object of each error has
// the same members.
void optional_number(zavuro::JsonWriter& json, std::string_view key,
                     std::optional<std::size_t> number) {
  json.key(key);
  if (number) {
    json.number_value(*number);
  } else {
    json.null_value();
  }
}

// The members that describe one error.
void error_members(zavuro::JsonWriter& json, const ErrorSummary& error) {
  const std::optional<ErrorLocation>& location = error.location;
  optional_number(json, "line", location ? std::optional(location->line) : std::nullopt);
  optional_number(json, "column", location ? std::optional(location->column) : std::nullopt);
  optional_number(json, "end_line", location ? location->end_line : std::nullopt);
  optional_number(json, "end_column", location ? location->end_column : std::nullopt);
  json.key("message");
  json.string_value(error.message);
  json.key("report");
  json.string_value(error.report);
  json.key("hint");
  if (std::optional<std::string> hint = help_text(error)) {
    json.string_value(*hint);
  } else {
    json.null_value();
  }
}

// The first error stays in the members of the file's object, as without
// every error asked for; "errors" holds each error, the first included.
std::string json_output(const CheckedFile& file, bool all_errors) {
  // These files get no object, so there can be fewer output lines than inputs.
  if (file.status != Status::Valid && file.status != Status::Invalid) {
    return "";
  }
  zavuro::JsonWriter json(zavuro::JsonStyle::Compact);
  json.begin_object();
  json.key("path");
  // A path may hold any bytes, but JSON text must be valid Unicode, so the name shown here can
  // differ from the one on disk.
  json.string_value(zavuro::with_invalid_bytes_replaced(file.name));
  json.key("ok");
  json.bool_value(file.status == Status::Valid);
  if (file.status == Status::Invalid) {
    error_members(json, file.error);
  }
  if (all_errors) {
    json.key("errors");
    json.begin_array();
    // A valid file gets an empty array; without this test its blank first error would be listed.
    if (file.status == Status::Invalid) {
      each_error(file, [&](const ErrorSummary& error) {
        json.begin_object();
        error_members(json, error);
        json.end_object();
        // The callback writes straight into `json`; the empty string only satisfies each_error,
        // whose joined result is dropped.
        return std::string();
      });
    }
    json.end_array();
  }
  json.end_object();
  std::expected<std::string, std::string> text = std::move(json).finish();
  if (!text) {
    // Thrown while printing, outside the handlers of check_file, so it leaves run_check instead of
    // becoming a file's status.
    throw zavuro::InternalFault(text.error());
  }
  return *text + "\n";
}

// Workflow commands end their data at a line break, so the message escapes
// it; properties also escape the ':' and ',' that separate them.
std::string github_escaped(std::string_view text, bool property) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      // The escape character has to be escaped itself, or a literal "%0A" in a message would be
      // read as a line break: "50%0A" becomes "50%250A". Each input character is handled once, so
      // the added signs are not escaped again.
      case '%':
        escaped += "%25";
        break;
      case '\r':
        escaped += "%0D";
        break;
      case '\n':
        escaped += "%0A";
        break;
      case ':':
        escaped += property ? "%3A" : ":";
        break;
      case ',':
        escaped += property ? "%2C" : ",";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string github_annotation(const std::string& name, const ErrorSummary& error) {
  // The name is a property, so "a:b,c.qor" is written as "a%3Ab%2Cc.qor".
  std::string line = "::error file=" + github_escaped(name, true);
  if (const std::optional<ErrorLocation>& location = error.location) {
    line += ",line=" + std::to_string(location->line) + ",col=" + std::to_string(location->column);
    // For a stretch over columns 5 to 7 the end column is 8, and endColumn is written as 7. A
    // point has no end and gets only line and col.
    if (location->end_line && location->end_column) {
      // GitHub takes the column of the last character; the stretch's end
      // column is the one just after it.
      line += ",endLine=" + std::to_string(*location->end_line) +
              ",endColumn=" + std::to_string(*location->end_column - 1);
    }
  }
  // The "::" ends the properties, so colons and commas in the message can stay as they are.
  return line + "::" + github_escaped(error.message, false) + "\n";
}

std::string github_output(const CheckedFile& file) {
  if (file.status != Status::Invalid) {
    return "";
  }
  return each_error(file,
                    [&](const ErrorSummary& error) { return github_annotation(file.name, error); });
}

std::string files_text(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " file" : " files");
}

}  // namespace

std::string file_output(const CheckedFile& file, CheckFormat format, bool verbose,
                        bool all_errors) {
  switch (format) {
    case CheckFormat::Human:
      return human_output(file, verbose);
    case CheckFormat::Concise:
      // Concise differs from Human only for invalid files; the "ok" line of verbose runs is
      // shared.
      if (file.status != Status::Invalid) {
        return human_output(file, verbose);
      }
      return each_error(
          file, [&](const ErrorSummary& error) { return concise_error_report(file.name, error); });
    case CheckFormat::Json:
      return json_output(file, all_errors);
    case CheckFormat::Github:
      return github_output(file);
  }
  // Reached only with a value outside the enumerators. The switch has no default, so a compiler
  // can warn when a new format lacks its case.
  throw zavuro::InternalFault("unknown check format");
}

std::string summary_line(const std::vector<CheckedFile>& files) {
  auto count = [&](Status status) {
    return static_cast<std::size_t>(
        std::count_if(files.begin(), files.end(),
                      [&](const CheckedFile& file) { return file.status == status; }));
  };
  std::string line = "checked " + files_text(files.size()) + ": " +
                     std::to_string(count(Status::Valid)) + " valid, " +
                     std::to_string(count(Status::Invalid)) + " invalid";
  // Both kinds of unchecked file are counted together, and the part is left out at zero: two
  // valid, one invalid and one unreadable file give "checked 4 files: 2 valid, 1 invalid, 1 not
  // checked".
  if (std::size_t unreadable = count(Status::Unreadable) + count(Status::Faulted)) {
    line += ", " + std::to_string(unreadable) + " not checked";
  }
  return line + "\n";
}

}  // namespace qor_cli
