#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "text_positions.hpp"

namespace qor_lsp {

// An open document as the client last gave it.
struct OpenDocument {
  std::string text;
  std::int64_t version = 0;
};

// Applies one TextDocumentContentChangeEvent to `text`: without a range the
// change's text replaces the whole; with one, it replaces the range's bytes,
// the range read against `text` as it is before this change. Positions past a
// line's end or the text's end are clamped there (see TextPositions), and a
// range whose end comes before its start is taken the other way round. An
// error for a change without a string "text" or with a malformed range.
std::expected<void, std::string> apply_content_change(std::string& text,
                                                      const nlohmann::json& change,
                                                      PositionEncoding encoding);

// The open documents by URI.
class DocumentStore {
 public:
  void open(std::string uri, std::string text, std::int64_t version);
  // Applies `changes` (an array of change events) in order and takes the new
  // version, in time linear in the text and the changes' size (times the log
  // of the text's size) however many changes there are. An error, and the
  // document unchanged, when it is not open or a change is malformed.
  std::expected<void, std::string> change(const std::string& uri, const nlohmann::json& changes,
                                          std::int64_t version, PositionEncoding encoding);
  void close(const std::string& uri);

  const OpenDocument* find(std::string_view uri) const;
  const std::unordered_map<std::string, OpenDocument>& documents() const { return documents_; }

 private:
  std::unordered_map<std::string, OpenDocument> documents_;
};

}  // namespace qor_lsp
