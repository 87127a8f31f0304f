/*
 * Runs the server side of the protocol, from one message to its answers. handle classifies a
 * message, serves it and turns an exception into an answer or a log line; requests and
 * notifications then part ways, both governed by state_. Feature requests are answered at once
 * from the stored text, whereas notifications that alter documents or settings put URIs into
 * changed_. The message loop must call publish_due to have those documents checked and their
 * diagnostics sent. The encoding chosen by initialize applies to positions from then on, so
 * initialize has to come first.
 */
#include "language_server.hpp"

#include <exception>
#include <new>
#include <utility>

#include "base/internal_fault.hpp"
#include "document_diagnostics.hpp"
#include "document_formatting.hpp"
#include "features/language_features.hpp"
#include "json_teardown.hpp"
#include "parser/version.hpp"
#include "quick_fixes.hpp"

namespace qor_lsp {
namespace {

constexpr int kSyncIncremental = 2;

// Gives a shared null instead of failing when the value is no object or lacks the name, so lookups
// can be chained on unchecked client input. Otherwise the reference points into object and lives
// no longer than it.
const nlohmann::json& member(const nlohmann::json& object, std::string_view name) {
  static const nlohmann::json kNull;
  if (!object.is_object()) {
    return kNull;
  }
  const auto found = object.find(name);
  return found == object.end() ? kNull : *found;
}

// A gap at any level ends in null: for params of {}, the step to "capabilities" gives null and the
// steps after it stay null.
const nlohmann::json& path(const nlohmann::json& object,
                           std::initializer_list<std::string_view> names) {
  const nlohmann::json* at = &object;
  for (std::string_view name : names) {
    at = &member(*at, name);
  }
  return *at;
}

std::optional<std::string> document_uri(const nlohmann::json& params) {
  const nlohmann::json& uri = path(params, {"textDocument", "uri"});
  if (!uri.is_string()) {
    return std::nullopt;
  }
  return uri.get<std::string>();
}

std::int64_t document_version(const nlohmann::json& params) {
  const nlohmann::json& version = path(params, {"textDocument", "version"});
  return version.is_number_integer() ? version.get<std::int64_t>() : 0;
}

// The client's order of preference is not followed: ["utf-16", "utf-8"] still gives UTF-8. UTF-16
// is the protocol's default and holds when nothing is offered.
PositionEncoding negotiated_encoding(const nlohmann::json& params) {
  const nlohmann::json& offered = path(params, {"capabilities", "general", "positionEncodings"});
  if (offered.is_array()) {
    for (const nlohmann::json& encoding : offered) {
      if (encoding == "utf-8") {
        return PositionEncoding::Utf8;
      }
    }
  }
  return PositionEncoding::Utf16;
}

FeatureHandler feature_handler(std::string_view method) {
  for (const FeatureMethod& feature : language_feature_methods()) {
    if (feature.method == method) {
      return feature.handler;
    }
  }
  return nullptr;
}

}  // namespace

LanguageServer::LanguageServer(Sender send, Logger log, EncodedSender send_encoded)
    : send_(std::move(send)), log_(std::move(log)), send_encoded_(std::move(send_encoded)) {}

void LanguageServer::handle_unreadable(std::string_view reason) {
  send_(error_response(nullptr, error_codes::kParseError, reason));
}

void LanguageServer::handle_unreadable(const UnreadableMessage& message) {
  if (message.id) {
    send_(error_response(*message.id, message.code, message.reason));
  } else {
    log_("qor lsp: " + message.reason);
  }
}

void LanguageServer::handle(nlohmann::json message, bool cancelled) {
  // Classified outside the try block so that the catch clauses can still read the request's id
  // from it.
  Message classified = classify_message(message);
  try {
    serve(classified, cancelled);
  } catch (const std::bad_alloc&) {
    // A client waits for an answer to each request, so a fault must produce one; a notification
    // has no id to answer and is only logged.
    if (const auto* request = std::get_if<Request>(&classified)) {
      send_(error_response(request->id, error_codes::kInternalError, "out of memory"));
    } else {
      log_("qor lsp: out of memory");
    }
  } catch (const std::exception& fault) {
    const std::string text = std::string("internal fault: ") + fault.what();
    if (const auto* request = std::get_if<Request>(&classified)) {
      send_(error_response(request->id, error_codes::kInternalError, text));
    } else {
      log_("qor lsp: " + text);
    }
  }
  // The params were moved into classified, so both they and the rest of message have to be emptied
  // here, before their destructors run.
  tear_down(message);
  if (auto* request = std::get_if<Request>(&classified)) {
    tear_down(request->params);
  } else if (auto* notice = std::get_if<Notification>(&classified)) {
    tear_down(notice->params);
  }
}

void LanguageServer::serve(const Message& message, bool cancelled) {
  if (const auto* invalid = std::get_if<InvalidMessage>(&message)) {
    send_(error_response(invalid->id, error_codes::kInvalidRequest, invalid->reason));
  } else if (const auto* request = std::get_if<Request>(&message)) {
    // Checked before the state, so a cancelled initialize leaves the server Fresh.
    if (cancelled) {
      send_(
          error_response(request->id, error_codes::kRequestCancelled, "the request was cancelled"));
    } else {
      serve_request(*request);
    }
  } else if (const auto* notice = std::get_if<Notification>(&message)) {
    serve_notification(*notice);
  }
}

void LanguageServer::serve_request(const Request& request) {
  if (state_ == State::Fresh && request.method != "initialize") {
    send_(error_response(request.id, error_codes::kServerNotInitialized,
                         "the server is not initialized"));
    return;
  }
  if (state_ == State::ShutDown) {
    send_(error_response(request.id, error_codes::kInvalidRequest, "the server is shut down"));
    return;
  }
  if (request.method == "initialize") {
    if (state_ != State::Fresh) {
      send_(error_response(request.id, error_codes::kInvalidRequest,
                           "the server is initialized already"));
      return;
    }
    // The state changes only once initialize has returned; if it throws, the server stays Fresh
    // and accepts another initialize.
    nlohmann::json result = initialize(request.params);
    state_ = State::Running;
    send_(result_response(request.id, std::move(result)));
    return;
  }
  if (request.method == "shutdown") {
    state_ = State::ShutDown;
    shut_down_ = true;
    send_(result_response(request.id, nullptr));
    return;
  }

  using DocumentHandler = std::function<FeatureResult(const FeatureRequest&)>;
  // The handler is chosen before the document is looked up, so an unknown method is reported as
  // such even when the params name no document.
  DocumentHandler handler;
  if (request.method == "textDocument/codeAction") {
    handler = [](const FeatureRequest& on) -> FeatureResult {
      return quick_fixes(on.uri, on.text, on.positions, on.params);
    };
  } else if (request.method == "textDocument/formatting") {
    handler = [](const FeatureRequest& on) -> FeatureResult {
      return format_whole_document(on.text, on.positions);
    };
  } else if (request.method == "textDocument/rangeFormatting") {
    handler = [](const FeatureRequest& on) -> FeatureResult {
      return format_document_range(on.text, on.positions, member(on.params, "range"));
    };
  } else if (FeatureHandler feature = feature_handler(request.method)) {
    handler = feature;
  } else {
    send_(error_response(request.id, error_codes::kMethodNotFound,
                         "no such method: " + request.method));
    return;
  }
  std::optional<std::string> uri = document_uri(request.params);
  if (!uri) {
    send_(error_response(request.id, error_codes::kInvalidParams,
                         "the params name a document: textDocument.uri"));
    return;
  }
  const OpenDocument* document = documents_.find(*uri);
  if (document == nullptr) {
    // Every one of these methods may answer null: nothing known.
    send_(result_response(request.id, nullptr));
    return;
  }
  const TextPositions positions(document->text, encoding_);
  answer(request, handler(FeatureRequest{*uri, document->text, positions, request.params}));
}

// A successful result may itself be JSON null; only the error side of FeatureResult becomes an
// error response. Encoded text is spliced into a response by hand, or unpacked by take_value when
// no encoded sender was given.
void LanguageServer::answer(const Request& request, FeatureResult result) {
  if (result && result->encoded_text() != nullptr) {
    if (!send_encoded_) {
      send_(result_response(request.id, result->take_value()));
      return;
    }
    // "result" sorts last of the response's keys: the encoded answer takes
    // the place of the null at the end. The answer's bytes are not copied.
    std::string head = result_response(request.id, nullptr)
                           .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    constexpr std::string_view kNullEnd = "null}";
    if (!head.ends_with(kNullEnd)) {
      throw zavuro::InternalFault("a response that does not end with its result");
    }
    // For id 7 the head is {"id":7,"jsonrpc":"2.0","result":null}; dropping the 5 characters of
    // null} leaves it open after "result":, ready for the body and a closing brace.
    head.resize(head.size() - kNullEnd.size());
    std::string body = result->take_encoded();
    body.insert(0, head);
    body += '}';
    send_encoded_(body);
  } else if (result) {
    send_(result_response(request.id, result->take_value()));
  } else {
    send_(error_response(request.id, result.error().code, result.error().message));
  }
}

nlohmann::json LanguageServer::initialize(const nlohmann::json& params) {
  // Set first, because the capabilities below announce the chosen encoding back to the client.
  encoding_ = negotiated_encoding(params);
  externs_.set_settings(path(params, {"initializationOptions", "externs"}));
  nlohmann::json capabilities = {
      {"positionEncoding", encoding_ == PositionEncoding::Utf8 ? "utf-8" : "utf-16"},
      {"textDocumentSync", {{"openClose", true}, {"change", kSyncIncremental}, {"save", false}}},
      {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
      {"documentFormattingProvider", true},
      {"documentRangeFormattingProvider", true},
  };
  capabilities.update(language_feature_capabilities());
  return {{"capabilities", std::move(capabilities)},
          {"serverInfo", {{"name", "qor"}, {"version", zavuro::kVersion}}}};
}

void LanguageServer::serve_notification(const Notification& notice) {
  const std::string& method = notice.method;
  // exit is obeyed in every state; other notifications are dropped silently unless the server is
  // Running.
  if (method == "exit") {
    exited_ = true;
    return;
  }
  if (state_ != State::Running) {
    return;
  }
  const nlohmann::json& params = notice.params;
  if (method == "textDocument/didOpen") {
    const nlohmann::json& text = path(params, {"textDocument", "text"});
    std::optional<std::string> uri = document_uri(params);
    if (!uri || !text.is_string()) {
      log_("qor lsp: didOpen without textDocument.uri and text");
      return;
    }
    documents_.open(*uri, text.get<std::string>(), document_version(params));
    changed_.insert(*uri);
  } else if (method == "textDocument/didChange") {
    std::optional<std::string> uri = document_uri(params);
    if (!uri) {
      log_("qor lsp: didChange without textDocument.uri");
      return;
    }
    auto changed = documents_.change(*uri, member(params, "contentChanges"),
                                     document_version(params), encoding_);
    // A refused change can only be logged, as a notification gets no answer, and the document is
    // not marked for checking.
    if (!changed) {
      log_("qor lsp: " + changed.error());
      return;
    }
    changed_.insert(*uri);
  } else if (method == "textDocument/didClose") {
    if (std::optional<std::string> uri = document_uri(params)) {
      documents_.close(*uri);
      // A pending check is dropped with the document, and the empty list makes the client clear
      // the diagnostics it still shows.
      changed_.erase(*uri);
      send_(notification("textDocument/publishDiagnostics",
                         {{"uri", *uri}, {"diagnostics", nlohmann::json::array()}}));
    }
  } else if (method == "workspace/didChangeConfiguration") {
    // Settings without a "qor" section (a client that sends none, or null)
    // leave the values as they were.
    if (path(params, {"settings", "qor"}).is_object()) {
      externs_.set_settings(path(params, {"settings", "qor", "externs"}));
      mark_every_document_changed();
    }
  } else if (method == "workspace/didChangeWatchedFiles") {
    // Documents that did not change themselves may now give other diagnostics, so all open ones
    // are checked again.
    externs_.forget_files();
    mark_every_document_changed();
  } else if (!method.starts_with("$/") && method != "initialized" &&
             method != "textDocument/didSave") {
    // The protocol lets a server ignore notifications that start with "$/", so those are passed
    // over without a note.
    log_("qor lsp: notification ignored: " + method);
  }
}

void LanguageServer::mark_every_document_changed() {
  for (const auto& [uri, document] : documents_.documents()) {
    changed_.insert(uri);
  }
}

void LanguageServer::publish_due(
    const std::function<bool(std::string_view uri)>& more_changes_coming) {
  for (auto uri = changed_.begin(); uri != changed_.end();) {
    if (more_changes_coming(*uri)) {
      ++uri;
      continue;
    }
    // Copied because the erase on the next line destroys the string; erase returns the next
    // element, which is why the loop has no step of its own.
    const std::string due = *uri;
    uri = changed_.erase(uri);
    try {
      // The URI is already out of changed_, so a check that throws is not repeated until the
      // document is marked again, and the other documents still get their turn.
      publish(due);
    } catch (const std::exception& fault) {
      log_(std::string("qor lsp: internal fault while checking ") + due + ": " + fault.what());
    }
  }
}

void LanguageServer::publish(const std::string& uri) {
  const OpenDocument* document = documents_.find(uri);
  if (document == nullptr) {
    return;
  }
  // The shared pointer keeps these externs alive for the length of the check.
  std::shared_ptr<const DocumentExterns> externs = externs_.for_document(uri);
  // The version tells the client which text the diagnostics belong to.
  send_(notification("textDocument/publishDiagnostics",
                     {{"uri", uri},
                      {"version", document->version},
                      {"diagnostics", document_diagnostics(document->text, *externs, encoding_)}}));
}

}  // namespace qor_lsp
