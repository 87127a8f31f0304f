/*
 * Produces random query documents from a seed, and damages existing texts with random byte edits.
 * A document is put together top down: document() strings together extern declarations,
 * assignments and requirements, whose helpers call each other down to small tables of fixed
 * tokens. Every choice goes through pick(), which advances one shared engine, so adding or moving
 * a single draw changes all the text that follows for a given seed. The depth handed from query to
 * selector and back is what ends the recursion.
 */
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace zavuro::testing {

// How many more selectors a list may take after its first, how deeply
// queries nest, and whether separators hold comments.
struct DocumentShape {
  // Used as the bound of pick(), so it must be at least 1. The default of 3 adds 0 to 2 selectors,
  // giving lists of one to three.
  int breadth = 3;
  // Each nested query passes on one less. With 2, a requirement holds at most three queries inside
  // each other, at depths 2, 1 and 0.
  int depth = 2;
  bool comments = true;
};

// Random valid documents with whitespace and comments wherever the language
// allows them, reproducible from a seed.
class DocumentGenerator {
 public:
  explicit DocumentGenerator(std::uint32_t seed, DocumentShape shape = {})
      : random_(seed), shape_(shape) {}

  // Draws up to two extern declarations and up to three statements; both counts can be 0, which
  // leaves little more than a separator.
  std::string document() {
    std::string text = separator();
    for (int count = pick(3); count > 0; --count) {
      text += "extern" + separator() + variable() + separator() + ";" + separator();
    }
    for (int count = pick(4); count > 0; --count) {
      if (pick(2) == 0) {
        text += variable() + separator() + "=" + separator() + value() + separator() + ";";
      } else {
        text += requirement() + ";";
      }
      text += separator();
    }
    // The draw comes before the test of the flag, so it is made whether or not comments are on.
    // This comment has no line break and would swallow whatever followed it, so it can only be the
    // last piece.
    if (pick(4) == 0 && shape_.comments) {
      text += "// closing comment without a line break";
    }
    return text;
  }

 private:
  // Returns 0 to bound - 1. The distribution includes both ends, so bound must be at least 1.
  int pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }

  // The array length is deduced, so a new entry in a table is drawn without any other change.
  template <std::size_t N>
  std::string one_of(const std::string_view (&choices)[N]) {
    return std::string(choices[static_cast<std::size_t>(pick(static_cast<int>(N)))]);
  }

  // Whitespace and comments, possibly nothing.
  std::string separator() {
    // The first six entries hold no comments, and the pick(6) below relies on that order, so new
    // comment entries belong after them. Each comment entry contains a line break after its last
    // comment, or it would hide the next token.
    static constexpr std::string_view kSeparators[] = {
        "", "", " ", "\t", "\n", "\r\n", "  // note \r\n", "//\n\t", " \n // a\n// b\n  "};
    if (!shape_.comments) {
      return std::string(kSeparators[static_cast<std::size_t>(pick(6))]);
    }
    return one_of(kSeparators);
  }
  // At least one blank, for places where two tokens would otherwise merge.
  std::string gap() { return separator().insert(0, 1, ' '); }

  // Names come from this small pool with no record of which were declared, so a document may
  // repeat a name or use one it never assigns.
  std::string variable() {
    static constexpr std::string_view kNames[] = {"$a", "$_1", "$core", "$B_2x"};
    return one_of(kNames);
  }
  std::string number() {
    static constexpr std::string_view kNumbers[] = {"1", "007", "65535", "99999", "0"};
    return one_of(kNumbers);
  }
  std::string string_literal() {
    // These cover doubled quotes inside a literal, a comment marker that is only text, and a
    // backslash that does not escape the closing quote.
    static constexpr std::string_view kStrings[] = {"\"\"", "\"W\"", "\"a \"\"b\"\"\"",
                                                    "\"caf\u00e9 // x\"", "\"\\\""};
    return one_of(kStrings);
  }
  std::string class_argument() {
    static constexpr std::string_view kClasses[] = {"MATH 1234", "CS1010L", "M&E   2000",
                                                    "MATHS 1200", "MA 1000"};
    return one_of(kClasses);
  }
  // Both ends of a range are drawn independently, so the first may be the larger, as in 99999-0.
  std::string quantity() {
    switch (pick(3)) {
      case 0:
        return number() + "-" + number();
      case 1:
        return number();
      default:
        return variable();
    }
  }
  std::string argument() {
    switch (pick(3)) {
      case 0:
        return string_literal();
      case 1:
        return variable();
      default:
        return class_argument();
    }
  }
  std::string call() {
    static constexpr std::string_view kNames[] = {"CLASS", "tag", "RANGE_TAG", "Foo", "TAG_DEPT"};
    std::string text = one_of(kNames) + separator() + "(" + separator() + argument();
    for (int count = pick(3); count > 0; --count) {
      text += separator() + "," + separator() + argument();
    }
    return text + separator() + ")";
  }
  std::string selector_single(int depth) {
    // At depth 0 the draw stops at 2, so the default branch, the only one that nests a query,
    // cannot be reached.
    switch (pick(depth > 0 ? 4 : 3)) {
      case 0:
        return variable();
      case 1:
        return call();
      case 2:
        return class_argument();
      default:
        return query(depth - 1);
    }
  }
  // The list passes its depth on unchanged; only a query uses up a level. Its elements come from
  // selector_single, so a list never directly contains another list.
  std::string selector_list(int depth) {
    std::string text = separator().insert(0, 1, '[') + selector_single(depth);
    for (int count = pick(shape_.breadth); count > 0; --count) {
      text += separator() + "," + separator() + selector_single(depth);
    }
    return text + separator() + "]";
  }
  std::string query(int depth) {
    std::string selector = pick(3) == 0 ? selector_list(depth) : selector_single(depth);
    return std::string(pick(4) == 0 ? "LIMIT" : "SELECT") + gap() + quantity() + gap() + "FROM" +
           gap() + selector;
  }
  std::string requirement() {
    std::string text = query(shape_.depth) + separator() + ":" + separator() +
                       (pick(2) == 0 ? string_literal() : variable());
    if (pick(2) == 0) {
      text += separator() + ":" + separator() + (pick(2) == 0 ? number() : variable());
    }
    return text + separator();
  }
  std::string value() {
    switch (pick(6)) {
      case 0:
        return selector_list(shape_.depth);
      case 1:
        return call();
      case 2:
        return number() + "-" + number();
      case 3:
        return number();
      case 4:
        return string_literal();
      default:
        return class_argument();
    }
  }

  std::mt19937 random_;
  DocumentShape shape_;
};

// Inserts, deletes or replaces a few bytes, any of 256 values.
inline std::string mutated(std::string text, std::mt19937& random) {
  std::uniform_int_distribution<int> byte(0, 255);
  const int edits = std::uniform_int_distribution<int>(1, 4)(random);
  for (int edit = 0; edit < edits; ++edit) {
    // The position may equal the length. An insertion then appends, while a deletion or
    // replacement does nothing, so the text can come back unchanged; this also keeps an empty text
    // valid input.
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
    const char value = static_cast<char>(byte(random));
    switch (std::uniform_int_distribution<int>(0, 2)(random)) {
      case 0:
        text.insert(at, 1, value);
        break;
      case 1:
        if (at < text.size()) {
          text.erase(at, 1);
        }
        break;
      default:
        if (at < text.size()) {
          text[at] = value;
        }
        break;
    }
  }
  return text;
}

}  // namespace zavuro::testing
