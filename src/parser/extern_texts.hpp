#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "parser/error.hpp"
#include "parser/pipeline.hpp"

namespace zavuro {

// Extern value texts keyed by the whole variable token ("$" included), in the
// caller's order.
using ExternTexts = std::vector<std::pair<std::string, std::string>>;

// Gathers extern texts as a dict does: in the order names first come, a name
// given again keeping its first place and taking the later text.
class ExternTextsBuilder {
 public:
  void assign(std::string name, std::string text);
  ExternTexts finish() && { return std::move(texts_); }

 private:
  ExternTexts texts_;
  std::unordered_map<std::string, std::size_t> places_;
};

// The first extern value text that did not parse, and why.
struct ExternTextError {
  std::string name;
  QORError error;
};

// "Error parsing extern value for {name}: ", which leads what is said of a
// bad extern value.
std::string extern_failure_lead(const std::string& name);
// The lead, then the report of the error.
std::string report_text(const ExternTextError& failure);

// Parses the texts in order; the first that fails ends the parse. A name given
// twice keeps the later value.
std::expected<ExternalValues, ExternTextError> parse_extern_texts(const ExternTexts& texts);

// The size of all the texts: they are input too, for the expansion bound.
std::size_t extern_text_bytes(const ExternTexts& texts);

}  // namespace zavuro
