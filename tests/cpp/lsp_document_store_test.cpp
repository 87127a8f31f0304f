/*
 * Tests the document store against a simple model: the same edits go to a DocumentStore and to a
 * std::string whose offsets come from plain_offset, and both texts must stay equal. Two tests draw
 * their edits at random, in UTF-16 and in UTF-8 positions, one edit at a time or in large batches.
 * The generators have fixed seeds, so a failure recurs with the same standard library. The last
 * test checks that a refused notification changes nothing.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document_store.hpp"
#include "plain_positions.hpp"

namespace {

using plain_positions::plain_offset;
using qor_lsp::DocumentStore;
using qor_lsp::PositionEncoding;

// Builds one ranged edit in the form the protocol sends. nlohmann/json turns a braced list into an
// object when every element is a pair that starts with a string, which is how the nested braces
// become range, start and end.
nlohmann::json change(std::size_t l1, std::size_t c1, std::size_t l2, std::size_t c2,
                      std::string text) {
  return {
      {"range",
       {{"start", {{"line", l1}, {"character", c1}}}, {"end", {{"line", l2}, {"character", c2}}}}},
      {"text", std::move(text)}};
}

TEST(LspDocumentStore, IncrementalEditsMatchAPlainApplication) {
  // The pieces include both halves of "\r\n" on their own, so edits can join or split a line
  // break. The emoji takes four bytes but two UTF-16 units, so the two encodings count columns
  // differently after it.
  const std::vector<std::string> pieces = {
      "a", "b", "\n", "\r\n", "\r", "\xC3\xA9", "\xF0\x9F\x98\x80", "\xE2\x82\xAC", ";", " "};
  std::mt19937 random(7);
  auto pick = [&](std::size_t below) {
    // The distribution includes both bounds, hence below - 1: pick(8) gives 0 to 7. A below of 0
    // would wrap round to the largest size_t.
    return std::uniform_int_distribution<std::size_t>(0, below - 1)(random);
  };
  for (PositionEncoding encoding : {PositionEncoding::Utf16, PositionEncoding::Utf8}) {
    DocumentStore store;
    std::string reference = "$a = 1;\r\n$b = \xF0\x9F\x98\x80;\n";
    store.open("file:///x.qor", reference, 1);
    for (int step = 0; step < 2000; ++step) {
      std::string inserted;
      for (std::size_t n = pick(4); n > 0; --n) {
        inserted += pieces[pick(pieces.size())];
      }
      // Positions are drawn without regard to the text, so many lie past the end of a line or of
      // the document. Separate declarations run left to right, which keeps the order of the draws
      // fixed.
      std::size_t l1 = pick(8), c1 = pick(12), l2 = pick(8), c2 = pick(12);
      std::size_t from = plain_offset(reference, l1, c1, encoding);
      std::size_t to = plain_offset(reference, l2, c2, encoding);
      // Only the model's offsets are swapped. The store receives the positions as drawn, so it has
      // to treat a backward range as the same span.
      if (to < from) {
        std::swap(from, to);
      }
      nlohmann::json changes = nlohmann::json::array({change(l1, c1, l2, c2, inserted)});
      if (step % 97 == 0) {
        // Now and then a full replacement, then an edit on top of it in the
        // same notification.
        changes = nlohmann::json::array({{{"text", inserted}}, change(0, 0, 0, 0, "x")});
        reference = "x" + inserted;
      } else {
        reference.replace(from, to - from, inserted);
      }
      // A fatal check fits here, because once the texts differ each later step would edit
      // different content.
      ASSERT_TRUE(store.change("file:///x.qor", changes, step + 2, encoding));
      ASSERT_EQ(store.find("file:///x.qor")->text, reference) << "step " << step;
    }
    // The last step is 1999, and it sends 1999 + 2 = 2001.
    EXPECT_EQ(store.find("file:///x.qor")->version, 2001);
  }
}

// Notifications of many changes each, on texts of long lines and short, line
// breaks of every kind and characters of one to four bytes, with positions
// past the ends of lines and of the text and inside characters, and now and
// then bytes that are not UTF-8: the text is the plain application of the
// changes one after the other.
TEST(LspDocumentStore, BatchesOfChangesMatchAPlainApplication) {
  const std::vector<std::string> pieces = {"a",
                                           "bc",
                                           "\n",
                                           "\r\n",
                                           "\r",
                                           "\xC3\xA9",
                                           "\xF0\x9F\x98\x80",
                                           "\xE2\x82\xAC",
                                           ";",
                                           "  ",
                                           std::string(700, 'w'),
                                           std::string(3000, 'y') + "\xF0\x9F\x98\x80"};
  std::mt19937 random(11);
  auto pick = [&](std::size_t below) {
    return std::uniform_int_distribution<std::size_t>(0, below - 1)(random);
  };
  for (PositionEncoding encoding : {PositionEncoding::Utf16, PositionEncoding::Utf8}) {
    for (int round = 0; round < 60; ++round) {
      std::string reference;
      for (std::size_t n = pick(40); n > 0; --n) {
        reference += pieces[pick(pieces.size())];
      }
      // Rounds 9, 19 and so on to 59 put half of a four-byte character into the text midway
      // through the batch, so later changes have to work around broken bytes.
      const bool not_utf8 = round % 10 == 9;
      DocumentStore store;
      store.open("u", reference, 1);
      nlohmann::json changes = nlohmann::json::array();
      const std::size_t count = 1 + pick(300);
      for (std::size_t n = 0; n < count; ++n) {
        std::string inserted;
        for (std::size_t k = pick(3); k > 0; --k) {
          // The last piece, over 3000 bytes long, is left out here and comes only from the
          // starting text.
          inserted += pieces[pick(pieces.size() - 1)];
        }
        if (not_utf8 && n == count / 2) {
          inserted += "\xF0\x9F";
        }
        if (pick(100) == 0) {
          changes.push_back({{"text", inserted}});
          reference = inserted;
          continue;
        }
        const std::size_t lines = 1 + reference.size() / 200;
        const std::size_t l1 = pick(lines + 2), c1 = pick(pick(4) == 0 ? 4000 : 40);
        const std::size_t l2 = pick(3) == 0 ? l1 : pick(lines + 2);
        const std::size_t c2 = pick(pick(4) == 0 ? 4000 : 40);
        std::size_t from = plain_offset(reference, l1, c1, encoding);
        std::size_t to = plain_offset(reference, l2, c2, encoding);
        if (to < from) {
          std::swap(from, to);
        }
        // Each position refers to the text left by the changes before it, so the model is updated
        // inside the loop, although the store gets the whole batch in one call afterwards.
        reference.replace(from, to - from, inserted);
        changes.push_back(change(l1, c1, l2, c2, inserted));
      }
      ASSERT_TRUE(store.change("u", changes, 2, encoding));
      ASSERT_EQ(store.find("u")->text, reference) << "round " << round;
    }
  }
}

TEST(LspDocumentStore, AMalformedChangeLeavesTheDocumentAsItWas) {
  DocumentStore store;
  store.open("u", "abc", 3);
  // Two of these batches begin with valid edits. The last would turn "abc" into "aéc" and then
  // "Yéc" before its negative line is met, so a store that applied changes as it read them would
  // be caught.
  const std::vector<nlohmann::json> bad = {
      nlohmann::json::object(),
      nlohmann::json::array({change(0, 1, 0, 2, "X"), {{"text", 5}}}),
      nlohmann::json::array({{{"range", {{"start", {{"line", 0}}}}}, {"text", ""}}}),
      nlohmann::json::array({{{"range", "0:1"}, {"text", ""}}}),
      nlohmann::json::array({change(0, 1, 0, 2, "\xC3\xA9"),
                             change(0, 0, 0, 1, "Y"),
                             {{"range",
                               {{"start", {{"line", -1}, {"character", 0}}},
                                {"end", {{"line", 0}, {"character", 0}}}}},
                              {"text", ""}}}),
  };
  for (const nlohmann::json& changes : bad) {
    EXPECT_FALSE(store.change("u", changes, 4, PositionEncoding::Utf16)) << changes.dump();
    EXPECT_EQ(store.find("u")->text, "abc");
    EXPECT_EQ(store.find("u")->version, 3);
  }
  // Even an empty list of changes is refused for a document that was not opened.
  EXPECT_FALSE(store.change("not open", nlohmann::json::array(), 1, PositionEncoding::Utf16));
  store.close("u");
  EXPECT_EQ(store.find("u"), nullptr);
}

}  // namespace
