#pragma once
#include <algorithm>
#include <deque>
#include <functional>

namespace engine {

/// A multicast event: handlers run in the order they were added, synchronously, on the caller's thread.
///
/// Delivery rule, the same as the reactive streams' (engine/rx/Observer.h) and tested with them on one table:
/// - a handler added during an invocation is not called by it; the next invocation (a nested one included) calls it;
/// - a handler removed during an invocation is not called again, not even later in that invocation or in one nested
///   inside it (a handler may remove itself);
/// - a handler that invokes the event again has that invocation delivered to everybody before the outer one goes on.
/// A handler that throws ends the invocation (the exception reaches the caller); the event stays usable. Invoking
/// allocates nothing. The message bus (CoreMessageBroadcaster) keeps a rule of its own.
template <class... Args>
class Event {
 public:
  /// `owner` identifies the handler for Remove (a component passes `this`); may be null for anonymous handlers.
  void Add(const void* owner, std::function<void(Args...)> fn) { handlers_.push_back({owner, std::move(fn), false}); }
  /// Removes the first live handler added with `owner`.
  void Remove(const void* owner) {
    for (auto& h : handlers_)
      if (!h.removed && h.owner == owner) {
        h.removed = true;
        dirty_ = true;
        break;
      }
    if (depth_ == 0) Compact();
  }
  bool HasHandlers() const {
    for (auto& h : handlers_)
      if (!h.removed) return true;
    return false;
  }
  size_t Count() const {
    return static_cast<size_t>(std::count_if(handlers_.begin(), handlers_.end(), [](auto& h) { return !h.removed; }));
  }
  void Invoke(Args... args) {
    // The guard ends the delivery even when a handler throws, so removals are still compacted later.
    struct Depth {
      Event& e;
      explicit Depth(Event& ev) : e(ev) { ++e.depth_; }
      ~Depth() {
        if (--e.depth_ == 0 && e.dirty_) e.Compact();
      }
    } guard(*this);
    const size_t n = handlers_.size();
    for (size_t i = 0; i < n; ++i) {
      if (handlers_[i].removed) continue;
      // A deque keeps this handler in place while it adds others.
      handlers_[i].fn(args...);
    }
  }
  void Clear() {
    for (auto& h : handlers_) h.removed = true;
    dirty_ = true;
    if (depth_ == 0) Compact();
  }

 private:
  struct Handler {
    const void* owner;
    std::function<void(Args...)> fn;
    bool removed;
  };
  void Compact() {
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [](auto& h) { return h.removed; }),
                    handlers_.end());
    dirty_ = false;
  }
  std::deque<Handler> handlers_;
  int depth_ = 0;
  bool dirty_ = false;
};

}  // namespace engine
