#include "document_parsing.hpp"

#include <utility>

#include "parser/pipeline.hpp"

namespace qor_cli {

DocumentParser::DocumentParser(const std::optional<zavuro::ExternTexts>& extern_texts) {
  if (extern_texts) {
    externals_ = zavuro::parse_extern_texts(*extern_texts);
    extern_text_bytes_ = zavuro::extern_text_bytes(*extern_texts);
  }
}

std::expected<zavuro::QORQueryFile, DocumentFailure> DocumentParser::parse(
    std::string_view text) const {
  if (externals_ && !*externals_) {
    return std::unexpected(DocumentFailure(externals_->error()));
  }
  std::expected<zavuro::QORQueryFile, zavuro::QORError> document =
      externals_ ? zavuro::parse_file_with_externals(text, **externals_, extern_text_bytes_)
                 : zavuro::parse_file(text);
  if (!document) {
    return std::unexpected(DocumentFailure(std::move(document.error())));
  }
  return *std::move(document);
}

}  // namespace qor_cli
