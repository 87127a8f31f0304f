#include "document_store.hpp"

#include <optional>
#include <utility>

#include "parser/utf8_validation.hpp"
#include "text_rope.hpp"

namespace qor_lsp {

namespace {

// One TextDocumentContentChangeEvent as read: its text, and its range when it
// has one (else it replaces the whole).
struct ContentChange {
  const std::string* text = nullptr;
  std::optional<std::pair<ProtocolPosition, ProtocolPosition>> range;
};

std::expected<ContentChange, std::string> read_content_change(const nlohmann::json& change) {
  if (!change.is_object()) {
    return std::unexpected("a content change is an object");
  }
  const auto new_text = change.find("text");
  if (new_text == change.end() || !new_text->is_string()) {
    return std::unexpected("a content change has a string \"text\"");
  }
  ContentChange read{&new_text->get_ref<const std::string&>(), std::nullopt};
  const auto range = change.find("range");
  if (range == change.end() || range->is_null()) {
    return read;
  }
  if (!range->is_object() || !range->contains("start") || !range->contains("end")) {
    return std::unexpected("a content change's range has a start and an end");
  }
  const std::optional<ProtocolPosition> start = read_position((*range)["start"]);
  const std::optional<ProtocolPosition> end = read_position((*range)["end"]);
  if (!start || !end) {
    return std::unexpected("a content change's range has positions of unsigned numbers");
  }
  read.range.emplace(*start, *end);
  return read;
}

bool is_valid_utf8(std::string_view text) {
  return !zavuro::first_invalid_utf8(text).has_value();
}

// Whether the text and the texts of all changes are valid UTF-8: the changes
// then keep it so, as positions resolve to the starts of characters, and a
// TextRope can apply them.
bool rope_applies(const std::string& text, const nlohmann::json& changes) {
  for (const nlohmann::json& change : changes) {
    const auto new_text = change.is_object() ? change.find("text") : change.end();
    if (new_text != change.end() && new_text->is_string() &&
        !is_valid_utf8(new_text->get_ref<const std::string&>())) {
      return false;
    }
  }
  return is_valid_utf8(text);
}

// Applies `changes` to `text` with a TextRope: the text is split into chunks
// once, each change costs a chunk's length and the log of their number, and
// the text is put together once at the end.
std::expected<std::string, std::string> applied_on_rope(const std::string& text,
                                                        const nlohmann::json& changes,
                                                        PositionEncoding encoding) {
  TextRope rope(text);
  for (const nlohmann::json& change : changes) {
    const auto read = read_content_change(change);
    if (!read) {
      return std::unexpected(read.error());
    }
    if (!read->range) {
      rope = TextRope(*read->text);
      continue;
    }
    const auto& [from, to] = *read->range;
    std::size_t start = rope.offset(from.line, from.character, encoding);
    std::size_t end = rope.offset(to.line, to.character, encoding);
    if (end < start) {
      std::swap(start, end);
    }
    rope.replace(start, end, *read->text);
  }
  return rope.text();
}

}  // namespace

std::expected<void, std::string> apply_content_change(std::string& text,
                                                      const nlohmann::json& change,
                                                      PositionEncoding encoding) {
  const auto read = read_content_change(change);
  if (!read) {
    return std::unexpected(read.error());
  }
  if (!read->range) {
    text = *read->text;
    return {};
  }
  const TextPositions positions(text, encoding);
  std::size_t start = positions.offset(read->range->first);
  std::size_t end = positions.offset(read->range->second);
  if (end < start) {
    std::swap(start, end);
  }
  text.replace(start, end - start, *read->text);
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
  std::string text;
  // A few changes are applied one by one: each costs a pass over the text,
  // less than cutting it into a rope and putting it together again.
  constexpr std::size_t kMostChangesAppliedPlainly = 4;
  if (changes.size() > kMostChangesAppliedPlainly && rope_applies(document->second.text, changes)) {
    auto applied = applied_on_rope(document->second.text, changes, encoding);
    if (!applied) {
      return std::unexpected(applied.error());
    }
    text = std::move(*applied);
  } else {
    // So do bytes that are not UTF-8, which no client sends.
    text = document->second.text;
    for (const nlohmann::json& change : changes) {
      if (auto applied = apply_content_change(text, change, encoding); !applied) {
        return applied;
      }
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
