#include "document_store.hpp"

#include <utility>

namespace qor_lsp {

std::expected<void, std::string> apply_content_change(std::string& text,
                                                      const nlohmann::json& change,
                                                      PositionEncoding encoding) {
  if (!change.is_object()) {
    return std::unexpected("a content change is an object");
  }
  const auto new_text = change.find("text");
  if (new_text == change.end() || !new_text->is_string()) {
    return std::unexpected("a content change has a string \"text\"");
  }
  const auto range = change.find("range");
  if (range == change.end() || range->is_null()) {
    text = new_text->get<std::string>();
    return {};
  }
  if (!range->is_object() || !range->contains("start") || !range->contains("end")) {
    return std::unexpected("a content change's range has a start and an end");
  }
  const TextPositions positions(text, encoding);
  std::optional<std::size_t> start = positions.offset((*range)["start"]);
  std::optional<std::size_t> end = positions.offset((*range)["end"]);
  if (!start || !end) {
    return std::unexpected("a content change's range has positions of unsigned numbers");
  }
  if (*end < *start) {
    std::swap(start, end);
  }
  text.replace(*start, *end - *start, new_text->get_ref<const std::string&>());
  return {};
}

void DocumentStore::open(std::string uri, std::string text, std::int64_t version) {
  documents_.insert_or_assign(std::move(uri), OpenDocument{std::move(text), version});
}

std::expected<void, std::string> DocumentStore::change(const std::string& uri,
                                                       const nlohmann::json& changes,
                                                       std::int64_t version,
                                                       PositionEncoding encoding) {
  const auto document = documents_.find(uri);
  if (document == documents_.end()) {
    return std::unexpected("a change to a document that is not open: " + uri);
  }
  if (!changes.is_array()) {
    return std::unexpected("the content changes are an array");
  }
  std::string text = document->second.text;
  for (const nlohmann::json& change : changes) {
    if (auto applied = apply_content_change(text, change, encoding); !applied) {
      return applied;
    }
  }
  document->second.text = std::move(text);
  document->second.version = version;
  return {};
}

void DocumentStore::close(const std::string& uri) {
  documents_.erase(uri);
}

const OpenDocument* DocumentStore::find(std::string_view uri) const {
  const auto document = documents_.find(std::string(uri));
  return document == documents_.end() ? nullptr : &document->second;
}

}  // namespace qor_lsp
