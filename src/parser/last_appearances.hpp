#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace zavuro {

// Where each variable name last appears in a text, by a plain scan for "$"
// and a name, inside strings and comments too. Counting those can only keep a
// binding longer than it is needed: a name that does not appear after a
// statement is read by no later statement, so a build may drop its binding
// there and hold only the values still to be read.
class LastAppearances {
 public:
  explicit LastAppearances(std::string_view text);

  // Calls `drop(name)` for each name ("$" included) whose last appearance
  // lies before `offset` and that was not handed out before, in the order of
  // their last appearances. Offsets must not decrease from call to call.
  template <class Drop>
  void for_each_ending_before(std::size_t offset, Drop&& drop) {
    for (; next_ < ends_.size() && ends_[next_].first < offset; ++next_) {
      drop(ends_[next_].second);
    }
  }

 private:
  std::vector<std::pair<std::size_t, std::string_view>> ends_;
  std::size_t next_ = 0;
};

}  // namespace zavuro
