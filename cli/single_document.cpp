/*
 * Turns an argument into a parsed document in a fixed order: extern values, input text, warnings,
 * parse. The first failing step prints its error and returns an exit status, so callers print
 * nothing more.
 */
#include "single_document.hpp"

#include "diagnostic_lines.hpp"
#include "document_parsing.hpp"
#include "exit_status.hpp"
#include "input_text.hpp"
#include "output.hpp"
#include "parser/declared_externs.hpp"
#include "unused_externs.hpp"

namespace qor_cli {

std::expected<zavuro::QORQueryFile, int> load_document(const std::string& argument,
                                                       const ExternArguments& externs) {
  auto extern_texts = collect_extern_texts(externs);
  if (!extern_texts) {
    write_error_line(extern_texts.error());
    return std::unexpected(kUsageOrIo);
  }
  std::expected<std::string, std::string> text = read_input_text(argument);
  if (!text) {
    write_error_line(text.error());
    return std::unexpected(kUsageOrIo);
  }
  // Warnings don't change the result. If the declarations can't be read, none is printed and the
  // parse below decides.
  if (*extern_texts) {
    if (auto declared = zavuro::declared_extern_names(*text)) {
      for (const std::string& name : undeclared_extern_names(**extern_texts, {*declared})) {
        write_error_line(unused_extern_warning(name, input_display_name(argument)));
      }
    }
  }
  auto document = DocumentParser(*extern_texts).parse(*text);
  if (!document) {
    std::string report =
        human_error_report(input_display_name(argument), summarize(document.error(), *text));
    // Drops the report's last character, its line end, as write_error_line ends the line itself;
    // the report must not be empty.
    report.pop_back();
    write_error_line(report);
    return std::unexpected(kInvalid);
  }
  return *std::move(document);
}

}  // namespace qor_cli
