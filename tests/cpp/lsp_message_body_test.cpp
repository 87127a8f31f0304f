/*
 * Checks how read_message_body turns the bytes of a message into JSON or an error, and how the
 * server treats what comes out. The reader keeps the members the server uses and reduces others to
 * an empty value of their kind or drops them, while nesting and memory limits apply as it reads.
 * An error carries a code, a reason and an optional id to answer to. Some tests go on through
 * MessageQueue and run_message_loop, which take either the reader's results or JSON built by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message_body.hpp"
#include "message_loop.hpp"

namespace {

using qor_lsp::IncomingMessage;
using qor_lsp::LanguageServer;
using qor_lsp::MessageLimits;
using qor_lsp::MessageQueue;
using qor_lsp::read_message_body;

std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// A value nested `depth` arrays deep, built without recursion.
nlohmann::json deep_value(std::size_t depth) {
  // The innermost empty array is level one, so the loop starts at 1: a depth of 3 gives [[[]]].
  // Each level is moved into the next, as a copy would recurse through the whole value.
  nlohmann::json value = nlohmann::json::array();
  for (std::size_t level = 1; level < depth; ++level) {
    nlohmann::json outer = nlohmann::json::array();
    outer.push_back(std::move(value));
    value = std::move(outer);
  }
  return value;
}

nlohmann::json member(std::string_view body_json) {
  return nlohmann::json::parse(body_json);
}

// Serves `messages`, all queued first, and gives what the server sent.
std::vector<nlohmann::json> serve(std::vector<IncomingMessage> messages) {
  MessageQueue queue;
  for (IncomingMessage& message : messages) {
    // Moved, because copying a very deep value would recurse and could exhaust the stack.
    queue.push(std::move(message));
  }
  // Closing before the loop starts lets it end once the queue is drained, instead of waiting for
  // more.
  queue.close();
  std::vector<nlohmann::json> sent;
  LanguageServer server([&](const nlohmann::json& out) { sent.push_back(out); },
                        [](std::string_view) {});
  qor_lsp::run_message_loop(queue, server);
  return sent;
}

TEST(LspMessageBody, NestingBeyondTheLimitIsAParseError) {
  const std::string deep = nested_arrays(150'000);
  // The depth sits in ignored params, in an id, in a cancelled id and in a member that hover does
  // not read: the limit holds even for parts that would not be kept. The last body is one level
  // over it, and 128 levels are accepted below.
  const std::vector<std::string> bodies = {
      R"({"jsonrpc":"2.0","method":"$/progress","params":)" + deep + "}",
      R"({"jsonrpc":"2.0","id":)" + deep + R"(,"method":"shutdown"})",
      R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":)" + deep + "}}",
      R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{"a":)" + deep + "}}",
      nested_arrays(129),
  };
  for (const std::string& body : bodies) {
    IncomingMessage read = read_message_body(body);
    ASSERT_FALSE(read) << body.substr(0, 80);
    EXPECT_EQ(read.error().code, -32700);
    EXPECT_EQ(read.error().reason, "the message nests arrays and objects deeper than 128 levels");
    // The id is present and null, which is not the same as absent: a null id can be answered to,
    // while std::nullopt stands for a notification.
    EXPECT_EQ(read.error().id, nlohmann::json());
  }
  EXPECT_TRUE(read_message_body(nested_arrays(128)));
}

// Values nested deeper than any limit, reaching the queue and the server as
// JSON: answered or ignored, never copied or printed recursively.
TEST(LspMessageBody, DeepValuesAreServedWithoutRecursion) {
  // These messages skip read_message_body and its limit of 128 levels, so the queue and the server
  // must cope with the depth themselves.
  constexpr std::size_t kDepth = 300'000;
  std::vector<IncomingMessage> messages;
  messages.emplace_back(member(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})"));
  // The deep value is assigned into the finished message afterwards, which moves it in. The same
  // is done for the two messages below.
  messages.emplace_back(nlohmann::json{{"jsonrpc", "2.0"}, {"method", "$/progress"}});
  (*messages.back())["params"] = deep_value(kDepth);
  messages.emplace_back(nlohmann::json{{"jsonrpc", "2.0"}, {"method", "$/cancelRequest"}});
  (*messages.back())["params"]["id"] = deep_value(kDepth);
  messages.emplace_back(nlohmann::json{{"jsonrpc", "2.0"}, {"method", "shutdown"}});
  (*messages.back())["id"] = deep_value(kDepth);
  messages.emplace_back(member(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})"));
  const std::vector<nlohmann::json> sent = serve(std::move(messages));
  // Answers go to initialize, to the shutdown with the deep id and to the last shutdown; the two
  // notifications get none. The deep id is not echoed but replaced by null, and since that request
  // is refused, the last shutdown is the one that takes effect.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1]["id"], nullptr);
  EXPECT_EQ(sent[1]["error"]["code"], -32600);
  EXPECT_EQ(sent[2], member(R"({"jsonrpc":"2.0","id":2,"result":null})"));
}

TEST(LspMessageBody, ANulByteMakesTheBodyUnreadable) {
  const std::string message = R"({"jsonrpc":"2.0","id":1,"method":"shutdown"})";
  // The explicit length of 8 counts the NUL and the seven letters after it; without a length the
  // string would stop at the NUL and be empty. A NUL is refused after a complete value as well as
  // inside a string.
  const std::vector<std::string> bodies = {
      message + std::string("\0garbage", 8),
      message + "garbage",
      message + std::string(1, '\0'),
      std::string(R"({"jsonrpc":"2.0","id":1,"method":"shut)") + std::string(1, '\0') + "down\"}",
  };
  for (const std::string& body : bodies) {
    IncomingMessage read = read_message_body(body);
    ASSERT_FALSE(read) << body;
    EXPECT_EQ(read.error().code, -32700);
    EXPECT_EQ(read.error().reason, "the message is not valid JSON");
  }
}

TEST(LspMessageBody, KeepsWhatTheServerReads) {
  struct Case {
    std::string body;
    std::string kept;
  };
  // Filtering works on the direct members of params: in the longer hover case "workDoneToken" and
  // "values" go, while the "x" inside "textDocument" stays. Where a member comes twice the last
  // one counts, so the id 4 followed by an object ends as {}.
  const std::vector<Case> cases = {
      // Params the server reads are kept whole, in any order of members.
      {R"({"params":{"textDocument":{"uri":"u"},"position":{"line":1,"character":2.5}},"id":"a","method":"textDocument/hover","jsonrpc":"2.0"})",
       R"({"params":{"textDocument":{"uri":"u"},"position":{"line":1,"character":2.5}},"id":"a","method":"textDocument/hover","jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":[7,{"a":[]}],"x":1}})",
       R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":[7,{"a":[]}]}})"},
      // Of the params, only the members the server reads.
      {R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{"workDoneToken":"t","textDocument":{"uri":"u","x":[1]},"values":[{}],"position":{}}})",
       R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{"textDocument":{"uri":"u","x":[1]},"position":{}}})"},
      {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"processId":1,"capabilities":{"general":{}},"rootUri":"r","initializationOptions":{"externs":{}}}})",
       R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{"general":{}},"initializationOptions":{"externs":{}}}})"},
      {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":[{"capabilities":{}}]})",
       R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":[]})"},
      // Of other methods, only the kind of the params.
      {R"({"params":[{},{"a":[]}],"jsonrpc":"2.0","method":"$/progress"})",
       R"({"params":[],"jsonrpc":"2.0","method":"$/progress"})"},
      {R"({"jsonrpc":"2.0","id":3,"method":"no/such","params":{"a":1}})",
       R"({"jsonrpc":"2.0","id":3,"method":"no/such","params":{}})"},
      {R"({"jsonrpc":"2.0","id":3,"method":"shutdown","params":"text"})",
       R"({"jsonrpc":"2.0","id":3,"method":"shutdown","params":""})"},
      {R"({"jsonrpc":"2.0","id":3,"method":"shutdown","params":null})",
       R"({"jsonrpc":"2.0","id":3,"method":"shutdown","params":null})"},
      // An id that is no id, a response's result, members nobody reads.
      {R"({"jsonrpc":"2.0","id":[1,{"a":2}],"method":"shutdown","extra":{"b":[3]}})",
       R"({"jsonrpc":"2.0","id":[],"method":"shutdown"})"},
      {R"({"jsonrpc":"2.0","id":4,"result":{"big":[1,2,3]}})",
       R"({"jsonrpc":"2.0","id":4,"result":null})"},
      {R"({"jsonrpc":"2.0","id":4,"id":{"a":1},"method":"m"})",
       R"({"jsonrpc":"2.0","id":{},"method":"m"})"},
      {R"([{"jsonrpc":"2.0"}])", "[]"},
      {R"("text")", R"("")"},
  };
  for (const Case& each : cases) {
    IncomingMessage read = read_message_body(each.body);
    ASSERT_TRUE(read) << each.body;
    // Comparing parsed values leaves the order of members out of the comparison.
    EXPECT_EQ(*read, nlohmann::json::parse(each.kept)) << each.body;
  }
}

TEST(LspMessageBody, ParamsBeyondTheMemoryBoundAreAnsweredAsOutOfMemory) {
  std::string many = "[";
  // Gives 1001 empty objects with the one added after the loop: little text, but many values to
  // hold.
  for (int i = 0; i < 1000; ++i) {
    many += "{},";
  }
  many += "{}]";
  const MessageLimits tight{128, 4, 0};
  struct Case {
    std::string body;
    // Three outcomes are told apart: a usable id is kept, an id of the wrong kind becomes null,
    // and a notification has none, so there is nobody to answer.
    std::optional<nlohmann::json> answered_to;
  };
  const std::vector<Case> cases = {
      {R"({"jsonrpc":"2.0","id":5,"method":"textDocument/hover","params":{"context":)" + many +
           "}}",
       5},
      {R"({"jsonrpc":"2.0","id":[5],"method":"initialize","params":{"capabilities":)" + many + "}}",
       nullptr},
      {R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)" + many +
           "}}",
       std::nullopt},
  };
  for (const Case& each : cases) {
    IncomingMessage read = read_message_body(each.body, tight);
    ASSERT_FALSE(read) << each.body.substr(0, 80);
    EXPECT_EQ(read.error().code, -32603);
    EXPECT_EQ(read.error().reason, "out of memory");
    EXPECT_EQ(read.error().id, each.answered_to);
  }
  // What is not kept costs nothing, and the default bound leaves room.
  for (const std::string& body : {
           R"({"jsonrpc":"2.0","method":"$/x","params":)" + many + "}",
           R"({"jsonrpc":"2.0","method":"initialize","params":)" + many + "}",
           R"({"jsonrpc":"2.0","id":5,"method":"textDocument/hover","params":{"a":)" + many + "}}",
       }) {
    EXPECT_TRUE(read_message_body(body, tight)) << body.substr(0, 80);
  }
  EXPECT_TRUE(read_message_body(
      R"({"jsonrpc":"2.0","id":5,"method":"textDocument/hover","params":{"context":)" + many +
      "}}"));
}

TEST(LspMessageBody, ShutdownAndExitTakeNullParams) {
  std::vector<IncomingMessage> messages;
  for (std::string_view body : {
           R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})",
           R"({"jsonrpc":"2.0","id":2,"method":"shutdown","params":null})",
           R"({"jsonrpc":"2.0","method":"exit","params":null})",
           R"({"jsonrpc":"2.0","id":3,"method":"shutdown"})",
       }) {
    // Passing through the reader shows that an explicit null for params survives it and is
    // accepted by the server too.
    messages.push_back(read_message_body(body));
  }
  const std::vector<nlohmann::json> sent = serve(std::move(messages));
  // Only initialize and the first shutdown are answered: exit gives no answer and ends the loop,
  // so request 3 is not served.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], member(R"({"jsonrpc":"2.0","id":2,"result":null})"));
}

}  // namespace
