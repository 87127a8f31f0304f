/*
 * Runs whole conversations through LanguageServer and checks the messages it sends and the status
 * it ends with. Most tests use Session, which queues all messages, closes the queue and runs the
 * loop to its end, so a later message can affect an earlier one still waiting. That is how changes
 * are merged into one check and how a request is cancelled before it runs. The last test calls
 * handle() directly, to compare the sender of ready text with the sender of JSON.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message_loop.hpp"

namespace {

using qor_lsp::LanguageServer;
using qor_lsp::MessageQueue;

// A null `params` leaves the member out altogether, so this cannot build a message with an
// explicit null.
nlohmann::json request(int id, const std::string& method, nlohmann::json params = nullptr) {
  nlohmann::json message = {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
  if (!params.is_null()) {
    message["params"] = std::move(params);
  }
  return message;
}

// Without an id the message is a notification, which gets no answer even when it fails.
nlohmann::json notice(const std::string& method, nlohmann::json params = nullptr) {
  nlohmann::json message = {{"jsonrpc", "2.0"}, {"method", method}};
  if (!params.is_null()) {
    message["params"] = std::move(params);
  }
  return message;
}

nlohmann::json open(const std::string& text) {
  return notice(
      "textDocument/didOpen",
      {{"textDocument", {{"uri", "file:///nowhere/d.qor"}, {"version", 1}, {"text", text}}}});
}

// The change has no range, so it replaces the whole text. The uri must match the one in open() for
// it to reach that document.
nlohmann::json full_change(int version, const std::string& text) {
  return notice("textDocument/didChange",
                {{"textDocument", {{"uri", "file:///nowhere/d.qor"}, {"version", version}}},
                 {"contentChanges", {{{"text", text}}}}});
}

struct Session {
  std::vector<nlohmann::json> sent;
  // Differs from 0 and 1, the two results the tests expect of the loop.
  int status = -1;

  // Queues every message, then serves them all, as when they arrive faster
  // than they are served.
  explicit Session(const std::vector<nlohmann::json>& messages) {
    MessageQueue queue;
    for (const nlohmann::json& message : messages) {
      queue.push(message);
    }
    // The loop returns only when exit comes or a closed queue runs empty, so without this a
    // session lacking exit would not finish.
    queue.close();
    LanguageServer server([&](const nlohmann::json& out) { sent.push_back(out); },
                          [](std::string_view) {});
    status = qor_lsp::run_message_loop(queue, server);
  }

  const nlohmann::json& answer(int id) const {
    for (const nlohmann::json& message : sent) {
      if (message.contains("id") && message["id"] == id) {
        return message;
      }
    }
    ADD_FAILURE() << "no answer to " << id;
    // Static, so the reference returned stays valid after the call.
    static const nlohmann::json kNone;
    return kNone;
  }

  std::vector<nlohmann::json> published() const {
    std::vector<nlohmann::json> found;
    for (const nlohmann::json& message : sent) {
      // Answers have no method and read as "" here, which skips them.
      if (message.value("method", "") == "textDocument/publishDiagnostics") {
        found.push_back(message["params"]);
      }
    }
    return found;
  }
};

// Gives 0 for an answer without an error, so a comparison with a code fails plainly instead of
// throwing.
int error_code(const nlohmann::json& answer) {
  return answer.contains("error") ? answer["error"]["code"].get<int>() : 0;
}

TEST(LspServer, FollowsTheLifecycle) {
  const Session session({
      request(1, "textDocument/hover", {{"textDocument", {{"uri", "x"}}}}),
      request(2, "initialize", {{"capabilities", nlohmann::json::object()}}),
      request(3, "initialize", {{"capabilities", nlohmann::json::object()}}),
      request(4, "no/such/method"),
      request(5, "shutdown"),
      request(6, "textDocument/formatting", {{"textDocument", {{"uri", "x"}}}}),
      notice("exit"),
      request(7, "shutdown"),
  });
  // -32002 is the protocol's code for a request before initialize. A second initialize and a
  // request after shutdown give -32600, an unknown method -32601.
  EXPECT_EQ(error_code(session.answer(1)), -32002);
  // The client offered no encodings, and UTF-16 is the protocol's default.
  EXPECT_EQ(session.answer(2)["result"]["capabilities"]["positionEncoding"], "utf-16");
  EXPECT_EQ(error_code(session.answer(3)), -32600);
  EXPECT_EQ(error_code(session.answer(4)), -32601);
  EXPECT_EQ(session.answer(5)["result"], nullptr);
  EXPECT_EQ(error_code(session.answer(6)), -32600);
  // Nothing is served after exit.
  EXPECT_EQ(session.sent.size(), 6U);
  // The status is 0 when shutdown came before the end and 1 when it did not, as the sessions below
  // show.
  EXPECT_EQ(session.status, 0);

  EXPECT_EQ(Session({request(1, "initialize"), notice("exit")}).status, 1);
  // The input ending without exit: as if exit came.
  EXPECT_EQ(Session(std::vector<nlohmann::json>{request(1, "initialize")}).status, 1);
  EXPECT_EQ(Session({request(1, "initialize"), request(2, "shutdown")}).status, 0);
}

TEST(LspServer, QueuedChangesOfADocumentAreCheckedOnceAfterTheLast) {
  // The open and the five changes wait in the queue together, so just the last text, version 6, is
  // checked and published.
  std::vector<nlohmann::json> messages = {request(1, "initialize"), open("$a = ;")};
  for (int version = 2; version <= 6; ++version) {
    messages.push_back(full_change(version, version == 6 ? "$a = 1 +;" : "bad bad"));
  }
  messages.push_back(request(9, "shutdown"));
  const Session session(messages);
  const std::vector<nlohmann::json> published = session.published();
  ASSERT_EQ(published.size(), 1U);
  EXPECT_EQ(published[0]["version"], 6);
  // A fresh session opened on the final text gives the reference. Equal diagnostics show that the
  // skipped texts left nothing behind.
  const std::vector<nlohmann::json> from_scratch =
      Session({request(1, "initialize"), open("$a = 1 +;")}).published();
  ASSERT_EQ(from_scratch.size(), 1U);
  // Keeps the comparison below from passing on two empty lists.
  EXPECT_FALSE(published[0]["diagnostics"].empty());
  EXPECT_EQ(published[0]["diagnostics"], from_scratch[0]["diagnostics"]);

  // Served one by one, each change is checked.
  EXPECT_EQ(Session({request(1, "initialize"), open("$a = 1;")}).published().size(), 1U);
}

TEST(LspServer, ARequestCancelledBeforeItRunsAnswersRequestCancelled) {
  const Session session({
      request(1, "initialize"),
      request(2, "textDocument/formatting", {{"textDocument", {{"uri", "x"}}}}),
      request(3, "textDocument/formatting", {{"textDocument", {{"uri", "x"}}}}),
      notice("$/cancelRequest", {{"id", 2}}),
      // A cancellation of no queued request is dropped, not kept for a later
      // request that takes the id.
      notice("$/cancelRequest", {{"id", 4}}),
      request(4, "textDocument/formatting", {{"textDocument", {{"uri", "x"}}}}),
  });
  // The cancellation is queued behind request 2 and still reaches it in time. Request 3 runs as
  // usual and gets null, as its document was never opened.
  EXPECT_EQ(error_code(session.answer(2)), -32800);
  EXPECT_EQ(session.answer(3)["result"], nullptr);
  EXPECT_EQ(session.answer(4)["result"], nullptr);
}

TEST(LspServer, MessagesThatAreNotRequestsAreRefused) {
  const Session session({
      request(1, "initialize"),
      nlohmann::json::array({1, 2}),
      nlohmann::json{{"jsonrpc", "2.0"}, {"id", 5}},
      nlohmann::json{{"id", 6}, {"method", "shutdown"}},
      nlohmann::json{{"jsonrpc", "2.0"}, {"id", 7}, {"method", 3}},
      nlohmann::json{{"jsonrpc", "2.0"}, {"id", 8}, {"method", "shutdown"}, {"params", 1}},
      nlohmann::json{{"jsonrpc", "2.0"}, {"id", 9}, {"result", nullptr}},
      notice("textDocument/didChange", {{"textDocument", {{"uri", "never opened"}}}}),
      notice("some/notification"),
  });
  // The array has no id to give back and is answered with null. The response with id 9 and both
  // notifications get no answer, so the list ends at 8.
  const std::vector<nlohmann::json> expected_ids = {1, nullptr, 5, 6, 7, 8};
  ASSERT_EQ(session.sent.size(), expected_ids.size());
  // Starts at 1 because the first message sent is the successful answer to initialize.
  for (std::size_t i = 1; i < expected_ids.size(); ++i) {
    EXPECT_EQ(session.sent[i]["id"], expected_ids[i]);
    EXPECT_EQ(error_code(session.sent[i]), -32600) << session.sent[i].dump();
  }
}

TEST(LspServer, PointErrorsCoverTheirCharacterOrNothingAtALineEnd) {
  struct Case {
    std::string text;
    nlohmann::json range;
  };
  auto range = [](int l1, int c1, int l2, int c2) {
    return nlohmann::json{{"start", {{"line", l1}, {"character", c1}}},
                          {"end", {{"line", l2}, {"character", c2}}}};
  };
  // Characters count from zero, so the ';' in "$a = ;" is character 5 and its range ends at 6.
  // With nothing left on the line the range is empty, and after a final line break it lies at the
  // start of the next line. The number that is too large is marked at its first digit only.
  const std::vector<Case> cases = {
      {"$a = ;", range(0, 5, 0, 6)},
      {"$a = ", range(0, 5, 0, 5)},
      {"$a = \r\n", range(1, 0, 1, 0)},
      {"$a = 99999999;", range(0, 5, 0, 6)},
  };
  for (const Case& c : cases) {
    const Session session({request(1, "initialize"), open(c.text)});
    ASSERT_EQ(session.published().size(), 1U);
    const nlohmann::json diagnostics = session.published()[0]["diagnostics"];
    ASSERT_FALSE(diagnostics.empty()) << c.text;
    EXPECT_EQ(diagnostics[0]["range"], c.range) << c.text << diagnostics.dump();
    EXPECT_EQ(diagnostics[0]["source"], "qor");
    EXPECT_EQ(diagnostics[0]["severity"], 1);
  }
}

}  // namespace

namespace {

// An answer the features write as text reaches the encoded sender as the
// very bytes the JSON sender's message dumps to, with its id in place;
// without an encoded sender it goes to the JSON one.
TEST(LspServer, AnswersWrittenAsTextAreFramedAsTheirJson) {
  const std::string text =
      "// c\n// d\n$v = [TAG(\"\xC3\xA9\"),\n  TAG(\"b\")];\nSELECT 1 FROM $v : \"d\";\n";
  // The string id contains quotes, so it must be escaped when it is put into the ready text.
  for (const nlohmann::json& id : {nlohmann::json(7), nlohmann::json("seven \"7\"")}) {
    for (const char* method : {"textDocument/semanticTokens/full", "textDocument/documentSymbol",
                               "textDocument/foldingRange"}) {
      std::vector<nlohmann::json> as_json;
      std::vector<std::string> as_text;
      // Both servers append to as_json, and only this one has a sender for text. Its answer to
      // initialize still goes out as JSON, which is why as_text ends with one entry.
      LanguageServer with_text([&](const nlohmann::json& out) { as_json.push_back(out); },
                               [](std::string_view) {},
                               [&](std::string_view body) { as_text.emplace_back(body); });
      LanguageServer json_only([&](const nlohmann::json& out) { as_json.push_back(out); },
                               [](std::string_view) {});
      nlohmann::json asked =
          request(1, method, {{"textDocument", {{"uri", "file:///nowhere/d.qor"}}}});
      // request() takes only a number, so the id under test is put in afterwards.
      asked["id"] = id;
      // The order matters: json_only runs last, so the last entry of as_json is its answer to
      // `asked`.
      for (LanguageServer* server : {&with_text, &json_only}) {
        server->handle(request(0, "initialize", {{"capabilities", nlohmann::json::object()}}));
        server->handle(notice("initialized"));
        server->handle(open(text));
        server->handle(asked);
      }
      ASSERT_EQ(as_text.size(), 1U) << method;
      const nlohmann::json& answered = as_json.back();
      EXPECT_EQ(answered["id"], id);
      EXPECT_FALSE(answered["result"].empty()) << method;
      // The dump is compact, keeps non-ASCII characters as UTF-8 and replaces invalid bytes
      // instead of throwing. The written text must match it byte for byte, member order included.
      EXPECT_EQ(as_text[0],
                answered.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
  }
}

}  // namespace
