/*
 * Checks which URIs stand for a local file and which path they give, by running a table of URIs
 * through file_uri_path, and that a parent directory at the root is "/".
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "file_uri.hpp"

namespace {

TEST(LspFileUri, LocalPathsAreDecodedAndOtherUrisHaveNone) {
  struct Case {
    std::string uri;
    std::optional<std::string> path;
  };
  // An incomplete escape such as "%2" stays as written, while "%00" yields no path, since a zero
  // byte would end a C string early.
  const std::vector<Case> cases = {
      {"file:///home/a/plan.qor", "/home/a/plan.qor"},
      {"file://localhost/home/a/plan.qor", "/home/a/plan.qor"},
      {"file:///tmp/my%20plans/caf%C3%A9.qor", "/tmp/my plans/caf\xC3\xA9.qor"},
      {"file:///tmp/100%.qor", "/tmp/100%.qor"},
      {"file:///tmp/a%2", "/tmp/a%2"},
      {"file:///tmp/x.qor?query#part", "/tmp/x.qor"},
      {"file://server/share/x.qor", std::nullopt},
      {"file:///tmp/a%00b", std::nullopt},
      {"untitled:Untitled-1", std::nullopt},
      {"file:", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qor_lsp::file_uri_path(c.uri), c.path) << c.uri;
  }
  EXPECT_EQ(qor_lsp::parent_directory("/tmp/x.qor"), "/tmp");
  EXPECT_EQ(qor_lsp::parent_directory("/x.qor"), "/");
}

}  // namespace
