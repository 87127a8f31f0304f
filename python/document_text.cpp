#include "document_text.hpp"

#include <utility>

#include "parser/error.hpp"
#include "parser/extern_texts.hpp"
#include "parser/pipeline.hpp"

namespace vazazade {

std::expected<zavuro::QORQueryFile, std::string> parse_document_text(
    const std::string& qor, std::optional<TextMap> externals) {
  std::expected<zavuro::QORQueryFile, zavuro::QORError> document;
  if (!externals) {
    document = zavuro::parse_file(qor);
  } else {
    // Keys of equal text can be distinct objects (a str subclass hashing by
    // identity): as the values are keyed by text, a later one replaces an
    // earlier one in place, and only the texts that remain are parsed.
    zavuro::ExternTextsBuilder gathered;
    for (auto& [name, text] : *externals) {
      gathered.assign(std::move(name), std::move(text));
    }
    const zavuro::ExternTexts extern_texts = std::move(gathered).finish();
    // The extern values are parsed in the dict's order; the first that fails
    // ends the call with a ValueError naming its key.
    auto values = zavuro::parse_extern_texts(extern_texts);
    if (!values) {
      return std::unexpected(zavuro::report_text(values.error()));
    }
    document = zavuro::parse_file_with_externals(qor, *std::move(values),
                                                 zavuro::extern_text_bytes(extern_texts));
  }
  if (!document) {
    return std::unexpected(zavuro::report_text(document.error()));
  }
  return *std::move(document);
}

}  // namespace vazazade
