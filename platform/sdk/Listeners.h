#pragma once
// Subscribers of one notification of a simulated vendor package, called in subscription order.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace sdk {

template <class... Args>
class Listeners {
 public:
  using Fn = std::function<void(Args...)>;

  // Returns the id for Remove.
  int Add(Fn fn) {
    int id = nextId_++;
    items_.emplace_back(id, std::move(fn));
    return id;
  }
  void Remove(int id) { std::erase_if(items_, [id](const auto& item) { return item.first == id; }); }
  size_t size() const { return items_.size(); }

  // A listener may subscribe or unsubscribe others while being called: it runs over a copy, and one
  // removed during the call is skipped.
  void Invoke(const Args&... args) {
    auto copy = items_;
    for (auto& [id, fn] : copy)
      if (Has(id) && fn) fn(args...);
  }

 private:
  bool Has(int id) const {
    return std::any_of(items_.begin(), items_.end(), [id](const auto& item) { return item.first == id; });
  }
  std::vector<std::pair<int, Fn>> items_;
  int nextId_ = 1;
};

}  // namespace sdk
