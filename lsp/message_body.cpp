#include "message_body.hpp"

#include <vector>

#include "feature_request.hpp"
#include "json_teardown.hpp"
#include "params_members.hpp"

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

ParamsMembers member_bit(std::size_t index) {
  return ParamsMembers{1} << index;
}

// The first pass over a body: checks that it is JSON within the depth limit
// and learns its method, its id and what each params member read would cost,
// building nothing.
class BodyOutline final : public nlohmann::json_sax<Json> {
 public:
  explicit BodyOutline(std::size_t depth_limit) : depth_limit_(depth_limit) {}

  bool null() override { return scalar(Json()); }
  bool boolean(bool) override { return scalar(Json()); }
  bool number_integer(number_integer_t value) override { return scalar(Json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return scalar(Json(value)); }
  bool number_float(number_float_t, const string_t&) override { return scalar(Json()); }
  bool string(string_t& value) override {
    count(kStringBytes + text_heap_bytes(value.size()));
    if (at_top_member() && top_key_ == "method") {
      method_ = value;
    }
    return scalar(Json(std::move(value)));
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
    } else if (containers_.size() == 2 && in_params_object()) {
      params_member_ = params_member_index(name);
    }
    count(kObjectMemberBytes + text_heap_bytes(name.size()));
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

  bool too_deep() const { return too_deep_; }
  const std::optional<std::string>& method() const { return method_; }
  bool has_id() const { return has_id_; }
  const Json& id() const { return id_; }
  // What the members `read` of the params would take once built.
  std::size_t params_bytes(ParamsMembers read) const {
    std::size_t bytes = 0;
    for (std::size_t index = 0; index < std::size(kParamsMembers); ++index) {
      if ((read & member_bit(index)) != 0) {
        bytes += member_bytes_[index];
      }
    }
    return bytes;
  }

 private:
  bool at_top_member() const { return containers_.size() == 1 && containers_.front(); }
  bool in_params_object() const {
    return containers_.size() >= 2 && containers_[0] && containers_[1] && top_key_ == "params";
  }
  // Adds `bytes` to the cost of the params member the reader is within.
  void count(std::size_t bytes) {
    if (containers_.size() >= 2 && in_params_object() && params_member_) {
      member_bytes_[*params_member_] += bytes;
    }
  }
  bool scalar(Json value) {
    enter_value();
    if (at_top_member() && top_key_ == "id" && is_usable_id_member(value)) {
      id_ = std::move(value);
    }
    return true;
  }
  // Counts the slot of a value starting here.
  void enter_value() {
    if (!containers_.empty() && !containers_.back()) {
      count(kArraySlotBytes);
    }
  }
  bool open(bool is_object) {
    enter_value();
    if (containers_.size() >= depth_limit_) {
      too_deep_ = true;
      return false;
    }
    containers_.push_back(is_object);
    count(is_object ? kObjectBytes : kArrayBytes);
    return true;
  }
  bool close() {
    containers_.pop_back();
    return true;
  }

  std::size_t depth_limit_;
  std::vector<bool> containers_;
  std::string top_key_;
  std::optional<std::size_t> params_member_;
  std::size_t member_bytes_[std::size(kParamsMembers)] = {};
  bool too_deep_ = false;
  std::optional<std::string> method_;
  bool has_id_ = false;
  Json id_;
};

// The second pass: builds the message the server reads (see
// read_message_body), without recursion.
class MessageBuilder final : public nlohmann::json_sax<Json> {
 public:
  explicit MessageBuilder(ParamsMembers read) : read_(read) {}

  bool null() override { return scalar(Json()); }
  bool boolean(bool value) override { return scalar(Json(value)); }
  bool number_integer(number_integer_t value) override { return scalar(Json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return scalar(Json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return scalar(Json(value)); }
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
      top_key_ = name;
      member_ = top_member(name);
    } else if (in_params_object()) {
      const std::optional<std::size_t> index = params_member_index(name);
      member_ = index && (read_ & member_bit(*index)) != 0 ? Member::Kept : Member::Dropped;
    } else {
      member_ = Member::Kept;
    }
    if (member_ != Member::Dropped) {
      key_ = std::move(name);
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

  Json take() { return std::move(root_); }
  // Lets go of what was built, also when memory has run out.
  void abandon() noexcept {
    open_.clear();
    tear_down(root_);
  }

 private:
  // What becomes of a member of the message or of its params, and of the
  // message itself when it is no object.
  enum class Member { Kept, Emptied, Nulled, Dropped };

  Member top_member(std::string_view name) const {
    if (name == "jsonrpc" || name == "method" || name == "id") {
      return Member::Kept;
    }
    if (name == "params") {
      return read_ != 0 ? Member::Kept : Member::Emptied;
    }
    if (name == "result" || name == "error") {
      return Member::Nulled;
    }
    return Member::Dropped;
  }

  bool in_params_object() const {
    return open_.size() == 2 && top_key_ == "params" && open_[1]->is_object();
  }

  // How the value starting here is taken: the message if it is an object;
  // at the top of the message and of its params, as its member says (an id
  // only when usable, params only when an object); any other value whole.
  Member placing(bool is_container, bool is_object) const {
    if (open_.empty()) {
      return is_object ? Member::Kept : Member::Emptied;
    }
    if (open_.size() == 1 && open_[0]->is_object()) {
      if (member_ == Member::Kept && is_container &&
          (top_key_ == "id" || (top_key_ == "params" && !is_object))) {
        return Member::Emptied;
      }
      return member_;
    }
    return in_params_object() ? member_ : Member::Kept;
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

  bool scalar(Json value) { return take(std::move(value), false); }
  bool open(Json empty) { return take(std::move(empty), true); }
  // Places a scalar, or an empty container whose members follow, as
  // `placing` says; a container not kept is skipped to its end.
  bool take(Json value, bool is_container) {
    if (skipping_ > 0) {
      skipping_ += is_container ? 1 : 0;
      return true;
    }
    switch (placing(is_container, value.is_object())) {
      case Member::Kept: {
        Json& placed = place(std::move(value));
        if (is_container) {
          open_.push_back(&placed);
        }
        return true;
      }
      case Member::Emptied:
        place(Json(value.type()));
        break;
      case Member::Nulled:
        place(Json());
        break;
      case Member::Dropped:
        break;
    }
    skipping_ = is_container ? 1 : 0;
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

  ParamsMembers read_;
  Json root_;
  std::vector<Json*> open_;
  std::string top_key_;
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
  bool outlined = false;
  try {
    outlined = Json::sax_parse(body.begin(), body.end(), &outline);
  } catch (const std::bad_alloc&) {
    return std::unexpected(UnreadableMessage{error_codes::kInternalError, "out of memory", Json()});
  }
  if (!outlined) {
    if (outline.too_deep()) {
      return std::unexpected(parse_error("the message nests arrays and objects deeper than " +
                                         std::to_string(limits.depth) + " levels"));
    }
    return std::unexpected(parse_error("the message is not valid JSON"));
  }
  const ParamsMembers read = outline.method() ? params_members_read(*outline.method()) : 0;
  const std::size_t budget =
      limits.value_bytes_per_body_byte * body.size() + limits.value_bytes_constant;
  if (outline.params_bytes(read) > budget) {
    return std::unexpected(
        UnreadableMessage{error_codes::kInternalError, "out of memory",
                          outline.has_id() ? std::optional<Json>(outline.id()) : std::nullopt});
  }
  MessageBuilder builder(read);
  try {
    Json::sax_parse(body.begin(), body.end(), &builder);
  } catch (const std::bad_alloc&) {
    builder.abandon();
    return std::unexpected(
        UnreadableMessage{error_codes::kInternalError, "out of memory",
                          outline.has_id() ? std::optional<Json>(outline.id()) : std::nullopt});
  }
  return builder.take();
}

}  // namespace qor_lsp
