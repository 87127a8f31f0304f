#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>

#include "document_store.hpp"
#include "features/feature_handlers.hpp"
#include "source_index/source_index.hpp"
#include "text_positions.hpp"

// What one message costs in allocations stays within a small multiple of its
// size and its answer's: a store that copies the text or indexes its lines
// again per change allocates that much per change, and an answer built as a
// JSON tree allocates tens of bytes per number. Every allocation of this
// program goes through the counter below; only the message under test is
// counted.
namespace {

std::atomic<bool> counting{false};
std::atomic<std::size_t> bytes_requested{0};

}  // namespace

void* operator new(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) {
    bytes_requested.fetch_add(size, std::memory_order_relaxed);
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) {
    return block;
  }
  throw std::bad_alloc();
}

// GCC takes a free() of what this operator new returned for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void operator delete(void* block) noexcept {
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

namespace {

using qor_lsp::DocumentStore;
using qor_lsp::PositionEncoding;

// About `size` bytes of statements, lines of several lengths, a few of them
// holding characters of two, three and four bytes.
std::string document_of(std::size_t size) {
  std::string text;
  for (std::size_t line = 0; text.size() < size; ++line) {
    text += "$v" + std::to_string(line) + " = CSCI " + std::to_string(1000 + line % 9000) + ";";
    if (line % 7 == 0) {
      text += " # caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";
    }
    text += line % 5 == 0 ? "\r\n" : "\n";
  }
  return text;
}

TEST(LspMessageCost, ManyChangesAllocateAboutTheTextOnce) {
  for (PositionEncoding encoding : {PositionEncoding::Utf16, PositionEncoding::Utf8}) {
    const std::string text = document_of(1'000'000);
    const std::size_t lines = 40'000;
    DocumentStore store;
    store.open("u", text, 1);
    std::mt19937 random(3);
    nlohmann::json changes = nlohmann::json::array();
    constexpr std::size_t kChanges = 100'000;
    for (std::size_t n = 0; n < kChanges; ++n) {
      const std::size_t line = random() % lines;
      const std::size_t character = random() % 30;
      const bool deletes = n % 3 == 0;
      changes.push_back(
          {{"range",
            {{"start", {{"line", line}, {"character", character}}},
             {"end", {{"line", line}, {"character", character + (deletes ? 2 : 0)}}}}},
           {"text", deletes ? "" : "x;"}});
    }
    bytes_requested = 0;
    counting = true;
    const auto changed = store.change("u", changes, 2, encoding);
    counting = false;
    ASSERT_TRUE(changed);
    const std::size_t final_size = store.find("u")->text.size();
    EXPECT_LE(bytes_requested.load(), 16 * (text.size() + final_size) + 64 * kChanges)
        << "allocated for " << kChanges << " changes to " << text.size() << " bytes";
  }
}

// Beyond the document's token index, which every feature builds.
TEST(LspMessageCost, LargeAnswersAllocateAFewTimesTheirSize) {
  const std::string text = document_of(1'000'000);
  const qor_lsp::TextPositions positions(text, PositionEncoding::Utf16);
  const nlohmann::json params = {{"textDocument", {{"uri", "u"}}}};
  const qor_lsp::FeatureRequest request{"u", text, positions, params};
  bytes_requested = 0;
  counting = true;
  (void)zavuro::index_source(text);
  counting = false;
  const std::size_t index_bytes = bytes_requested.load();
  for (qor_lsp::FeatureHandler handler :
       {qor_lsp::semantic_tokens_full, qor_lsp::document_symbols}) {
    bytes_requested = 0;
    counting = true;
    // The answer as it is sent, its dump included.
    const std::size_t sent = handler(request)->dump().size();
    counting = false;
    EXPECT_GT(sent, text.size());
    EXPECT_LE(bytes_requested.load() - index_bytes, 10 * (text.size() + sent))
        << "allocated for an answer of " << sent << " bytes";
  }
}

}  // namespace
