// The language server's document store and diagnostics: a text and a run of
// edits (whole and ranged, ranges anywhere, in either position encoding, many
// to a notification, on valid UTF-8 and on any bytes) give
// the store the text a plain application of the edits gives, and the
// diagnostics the server publishes after the edits, all queued at once, are
// those of the final text checked from scratch. The same bytes, read as a
// framed stream (read with a small depth limit and memory bound), are served
// without a crash or an exception escaping.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "all_errors/all_errors.hpp"
#include "document_diagnostics.hpp"
#include "fuzz_laws.hpp"
#include "language_server.hpp"
#include "message_body.hpp"
#include "message_framing.hpp"
#include "message_loop.hpp"
#include "parser/utf8_validation.hpp"
#include "plain_positions.hpp"

namespace {

using plain_positions::plain_offset;
using qor_lsp::PositionEncoding;

constexpr const char* kUri = "file:///nonexistent-fuzz-directory/d.qor";

nlohmann::json message(const std::string& method, nlohmann::json params) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

void serve_framed_stream(std::string_view bytes) {
  qor_lsp::LanguageServer server([](const nlohmann::json&) {}, [](std::string_view) {});
  server.handle({{"jsonrpc", "2.0"},
                 {"id", 0},
                 {"method", "initialize"},
                 {"params", nlohmann::json::object()}});
  qor_lsp::FrameDecoder decoder(qor_lsp::FramingLimits{256, 4096});
  qor_lsp::MessageQueue queue;
  for (std::size_t at = 0; at < bytes.size(); at += 7) {
    decoder.feed(bytes.substr(at, 7));
    while (auto frame = decoder.next()) {
      if (*frame) {
        queue.push(qor_lsp::read_message_body(**frame, qor_lsp::MessageLimits{16, 16, 1 << 20}));
      } else {
        queue.push(std::unexpected(qor_lsp::UnreadableMessage{-32700, frame->error().message}));
      }
    }
  }
  queue.close();
  qor_lsp::run_message_loop(queue, server);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  serve_framed_stream(std::string_view(reinterpret_cast<const char*>(data), size));

  FuzzedDataProvider input(data, size);
  const bool utf8 = input.ConsumeBool();
  // Texts of valid UTF-8 (what a client sends) are edited on a rope, others
  // change by change: both are held to the plain application.
  const bool valid_utf8 = input.ConsumeBool();
  auto text_of = [&](std::size_t longest) {
    std::string bytes = input.ConsumeRandomLengthString(longest);
    return valid_utf8 ? zavuro::with_invalid_bytes_replaced(bytes) : bytes;
  };
  const PositionEncoding encoding = utf8 ? PositionEncoding::Utf8 : PositionEncoding::Utf16;
  std::string text = text_of(2048);

  qor_lsp::MessageQueue queue;
  nlohmann::json capabilities = nlohmann::json::object();
  if (utf8) {
    capabilities["general"]["positionEncodings"] = {"utf-8", "utf-16"};
  }
  queue.push(nlohmann::json{{"jsonrpc", "2.0"},
                            {"id", 1},
                            {"method", "initialize"},
                            {"params", {{"capabilities", capabilities}}}});
  queue.push(message("textDocument/didOpen",
                     {{"textDocument", {{"uri", kUri}, {"version", 0}, {"text", text}}}}));
  int version = 0;
  int changes_made = 0;
  while (input.remaining_bytes() > 0 && version < 64 && changes_made < 1024) {
    // One notification holds a batch of changes, each read against the text
    // the ones before it left.
    const auto batch = input.ConsumeIntegralInRange<int>(1, 64);
    nlohmann::json changes = nlohmann::json::array();
    for (int n = 0; n < batch && input.remaining_bytes() > 0; ++n, ++changes_made) {
      const auto kind = input.ConsumeIntegralInRange<int>(0, 15);
      std::string inserted = text_of(32);
      nlohmann::json change = {{"text", inserted}};
      if (kind == 0) {
        text = inserted;
      } else {
        const auto l1 = input.ConsumeIntegralInRange<std::size_t>(0, 40);
        const auto c1 = input.ConsumeIntegralInRange<std::size_t>(0, 80);
        const auto l2 = input.ConsumeIntegralInRange<std::size_t>(0, 40);
        const auto c2 = input.ConsumeIntegralInRange<std::size_t>(0, 80);
        std::size_t from = plain_offset(text, l1, c1, encoding);
        std::size_t to = plain_offset(text, l2, c2, encoding);
        if (to < from) {
          std::swap(from, to);
        }
        text.replace(from, to - from, inserted);
        change["range"] = {{"start", {{"line", l1}, {"character", c1}}},
                           {"end", {{"line", l2}, {"character", c2}}}};
      }
      changes.push_back(std::move(change));
    }
    queue.push(message("textDocument/didChange",
                       {{"textDocument", {{"uri", kUri}, {"version", ++version}}},
                        {"contentChanges", std::move(changes)}}));
  }
  queue.close();

  std::vector<nlohmann::json> published;
  qor_lsp::LanguageServer server(
      [&](const nlohmann::json& sent) {
        if (sent.value("method", "") == "textDocument/publishDiagnostics") {
          published.push_back(sent["params"]);
        }
      },
      [](std::string_view) {});
  qor_lsp::run_message_loop(queue, server);

  const qor_lsp::OpenDocument* document = server.documents().find(kUri);
  fuzz::require(document != nullptr && document->text == text,
                "the store's text is the edits applied plainly");
  fuzz::require(document->version == version, "the store keeps the last version");
  fuzz::require(published.size() == 1, "queued changes are checked once");
  const qor_lsp::DocumentExterns no_externs;
  const nlohmann::json from_scratch = qor_lsp::document_diagnostics(text, no_externs, encoding);
  fuzz::require(published[0]["diagnostics"] == from_scratch,
                "the published diagnostics are the final text's");
  fuzz::require(
      from_scratch.size() ==
          zavuro::all_document_errors(text, {}, 0, {zavuro::UnprovidedExterns::Unknown}).size(),
      "one diagnostic per error of the document");
  return 0;
}
