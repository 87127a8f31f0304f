#include "message_body.hpp"

#include <vector>

#include "feature_request.hpp"
#include "features/language_features.hpp"

namespace qor_lsp {
namespace {

using Json = nlohmann::json;

// Rough bytes a value takes once built, for the memory bound: the slot it
// fills (an array's with room to grow, an object's in its tree node), and
// what it holds on the heap.
constexpr std::size_t kArraySlotBytes = 32;
constexpr std::size_t kObjectMemberBytes = 96;
constexpr std::size_t kObjectBytes = 64;
constexpr std::size_t kArrayBytes = 32;
constexpr std::size_t kStringBytes = 48;

std::size_t text_heap_bytes(std::size_t size) {
  return size > 15 ? size + 17 : 0;
}

bool is_usable_id_member(const Json& id) {
  return id.is_string() || id.is_number_integer();
}

// The methods whose params the server reads; of any other message it needs
// only the params' kind.
bool params_are_read(std::string_view method) {
  static constexpr std::string_view kRead[] = {
      "initialize",          "textDocument/didOpen",    "textDocument/didChange",
      "textDocument/didClose", "workspace/didChangeConfiguration", "$/cancelRequest",
      "textDocument/codeAction", "textDocument/formatting", "textDocument/rangeFormatting",
  };
  for (std::string_view read : kRead) {
    if (read == method) {
      return true;
    }
  }
  for (const FeatureMethod& feature : language_feature_methods()) {
    if (feature.method == method) {
      return true;
    }
  }
  return false;
}

// The first pass over a body: checks that it is JSON within the depth limit
// and learns its method, id and the cost of its params, building nothing.
class BodyOutline final : public nlohmann::json_sax<Json> {
 public:
  explicit BodyOutline(std::size_t depth_limit) : depth_limit_(depth_limit) {}

  bool null() override { return scalar(Json()); }
  bool boolean(bool) override { return scalar(Json()); }
  bool number_integer(number_integer_t value) override { return scalar(Json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return scalar(Json(value)); }
  bool number_float(number_float_t, const string_t&) override { return scalar(Json()); }
  bool string(string_t& value) override {
    if (in_params()) {
      params_bytes_ += kStringBytes + text_heap_bytes(value.size());
    }
    if (at_top_member()) {
      if (top_key_ == "method") {
        method_ = value;
      } else if (top_key_ == "id") {
        id_ = value;
      }
    }
    return scalar(Json());
  }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return open(true); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_array() override { return close(); }
  bool key(string_t& name) override {
    if (containers_.size() == 1) {
      top_key_ = name;
      if (name == "id") {
        has_id_ = true;
        id_ = Json();
      }
    } else if (in_params()) {
      params_bytes_ += kObjectMemberBytes + text_heap_bytes(name.size());
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

  bool too_deep() const { return too_deep_; }
  const std::optional<std::string>& method() const { return method_; }
  bool has_id() const { return has_id_; }
  const Json& id() const { return id_; }
  std::size_t params_bytes() const { return params_bytes_; }

 private:
  bool in_params() const { return containers_.size() > 1 || at_params_value(); }
  bool at_params_value() const { return containers_.size() == 1 && top_key_ == "params"; }
  bool at_top_member() const { return containers_.size() == 1 && containers_.front(); }

  // Counts the slot of a value starting here.
  void enter_value() {
    if (in_params() && !containers_.back()) {
      params_bytes_ += kArraySlotBytes;
    }
  }
  bool scalar(Json id_value) {
    enter_value();
    if (at_top_member() && top_key_ == "id" && is_usable_id_member(id_value)) {
      id_ = std::move(id_value);
    }
    return true;
  }
  bool open(bool is_object) {
    enter_value();
    if (in_params()) {
      params_bytes_ += is_object ? kObjectBytes : kArrayBytes;
    }
    if (containers_.size() >= depth_limit_) {
      too_deep_ = true;
      return false;
    }
    containers_.push_back(is_object);
    return true;
  }
  bool close() {
    containers_.pop_back();
    return true;
  }

  std::size_t depth_limit_;
  std::vector<bool> containers_;
  std::string top_key_;
  bool too_deep_ = false;
  std::optional<std::string> method_;
  bool has_id_ = false;
  Json id_;
  std::size_t params_bytes_ = 0;
};

// The second pass: builds the message the server reads (see
// read_message_body), without recursion.
class MessageBuilder final : public nlohmann::json_sax<Json> {
 public:
  explicit MessageBuilder(bool keep_params) : keep_params_(keep_params) {}

  bool null() override { return scalar(Json()); }
  bool boolean(bool value) override { return scalar(Json(value)); }
  bool number_integer(number_integer_t value) override { return scalar(Json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return scalar(Json(value)); }
  bool number_float(number_float_t value, const string_t&) override {
    return scalar(Json(value));
  }
  bool string(string_t& value) override { return scalar(Json(std::move(value))); }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return open(Json::object()); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override { return close(); }
  bool key(string_t& name) override {
    if (skipping_ > 0) {
      return true;
    }
    if (open_.size() == 1) {
      member_ = member_kind(name);
      if (member_ == Member::Dropped) {
        return true;
      }
    }
    key_ = std::move(name);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

  Json take() { return std::move(root_); }

 private:
  // What becomes of a member of the message, and of the message itself when
  // it is no object.
  enum class Member { Kept, Emptied, Nulled, Dropped };

  Member member_kind(std::string_view name) const {
    if (name == "jsonrpc" || name == "method" || name == "id") {
      return Member::Kept;
    }
    if (name == "params") {
      return keep_params_ ? Member::Kept : Member::Emptied;
    }
    if (name == "result" || name == "error") {
      return Member::Nulled;
    }
    return Member::Dropped;
  }

  // How the value starting here is taken: at the top of the message a member
  // may be emptied, nulled or dropped; an id is kept only when usable.
  Member placing(bool is_container, bool is_object = false) const {
    if (open_.empty()) {
      return is_object ? Member::Kept : Member::Emptied;
    }
    if (open_.size() > 1 || !open_.front()->is_object()) {
      return Member::Kept;
    }
    if (member_ == Member::Kept && is_container && key_ == "id") {
      return Member::Emptied;
    }
    return member_;
  }

  Json& place(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return root_;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return parent.back();
    }
    Json& slot = parent[key_];
    slot = std::move(value);
    return slot;
  }

  bool scalar(Json value) {
    if (skipping_ > 0) {
      return true;
    }
    switch (placing(false)) {
      case Member::Kept:
        place(std::move(value));
        break;
      case Member::Emptied:
        place(Json(value.type()));
        break;
      case Member::Nulled:
        place(Json());
        break;
      case Member::Dropped:
        break;
    }
    return true;
  }
  bool open(Json empty) {
    if (skipping_ > 0) {
      ++skipping_;
      return true;
    }
    switch (placing(true, empty.is_object())) {
      case Member::Kept:
        open_.push_back(&place(std::move(empty)));
        return true;
      case Member::Emptied:
        place(std::move(empty));
        break;
      case Member::Nulled:
        place(Json());
        break;
      case Member::Dropped:
        break;
    }
    skipping_ = 1;
    return true;
  }
  bool close() {
    if (skipping_ > 0) {
      --skipping_;
    } else {
      open_.pop_back();
    }
    return true;
  }

  bool keep_params_;
  Json root_;
  std::vector<Json*> open_;
  std::string key_;
  Member member_ = Member::Kept;
  // The depth within a value left out, 0 outside one.
  std::size_t skipping_ = 0;
};

UnreadableMessage parse_error(std::string reason) {
  return UnreadableMessage{error_codes::kParseError, std::move(reason), Json()};
}

}  // namespace

IncomingMessage read_message_body(std::string_view body, const MessageLimits& limits) {
  // The JSON reader takes a NUL byte for the end of its input; in JSON it is
  // never valid.
  if (body.find('\0') != std::string_view::npos) {
    return std::unexpected(parse_error("the message is not valid JSON"));
  }
  BodyOutline outline(limits.depth);
  if (!Json::sax_parse(body.begin(), body.end(), &outline)) {
    if (outline.too_deep()) {
      return std::unexpected(parse_error("the message nests arrays and objects deeper than " +
                                         std::to_string(limits.depth) + " levels"));
    }
    return std::unexpected(parse_error("the message is not valid JSON"));
  }
  const bool keep_params = outline.method() && params_are_read(*outline.method());
  const std::size_t budget =
      limits.value_bytes_per_body_byte * body.size() + limits.value_bytes_constant;
  if (keep_params && outline.params_bytes() > budget) {
    return std::unexpected(
        UnreadableMessage{error_codes::kInternalError, "out of memory",
                          outline.has_id() ? std::optional<Json>(outline.id()) : std::nullopt});
  }
  MessageBuilder builder(keep_params);
  try {
    Json::sax_parse(body.begin(), body.end(), &builder);
  } catch (const std::bad_alloc&) {
    return std::unexpected(
        UnreadableMessage{error_codes::kInternalError, "out of memory",
                          outline.has_id() ? std::optional<Json>(outline.id()) : std::nullopt});
  }
  return builder.take();
}

}  // namespace qor_lsp
