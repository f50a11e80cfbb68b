#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/rx/Disposable.h"

namespace engine::rx {

/// The empty value of streams that only say "it happened".
struct Unit {
  constexpr bool operator==(const Unit&) const = default;
};

/// The receiving end of a stream. Either callback may be empty.
template <class T>
struct Observer {
  std::function<void(const T&)> onNext;
  std::function<void()> onCompleted;

  void Next(const T& value) const {
    if (onNext) onNext(value);
  }
  void Completed() const {
    if (onCompleted) onCompleted();
  }
};

namespace detail {

/// The observers of one Subject or ReactiveProperty, and the delivery rule every stream of this layer follows (the
/// engine's Event<> follows it too):
///
/// - Observers are called in subscription order.
/// - An emission goes to the observers subscribed when it starts. An observer added during an emission is not
///   called by it; its first value is the next one emitted.
/// - An observer disposed during an emission is not called again, not even later in that same emission or in an
///   emission nested inside it.
/// - An observer that emits again (nested emission) has that value delivered to everybody before the outer
///   emission goes on with the observers after it.
///
/// Emitting allocates nothing: observers are visited by index in place, and disposals made during an emission only
/// mark the entry, which is removed once the outermost emission is over.
template <class T>
class ObserverList {
 public:
  /// Adds an observer; `self` is this list (or an aliasing pointer to it inside its owner), held weakly by the
  /// returned handle. When `handoff` is given, the new observer receives it at once (a property's current value).
  static Disposable Add(const std::shared_ptr<ObserverList>& self, Observer<T> observer, const T* handoff = nullptr) {
    ObserverList& list = *self;
    const std::uint64_t id = list.nextId_++;
    list.entries_.push_back(std::make_unique<Entry>(Entry{id, std::move(observer), true}));
    Entry* entry = list.entries_.back().get();
    Disposable handle([weak = std::weak_ptr<ObserverList>(self), id] {
      if (auto l = weak.lock()) l->Remove(id);
    });
    if (handoff) {
      Scope scope(list);
      entry->observer.Next(*handoff);
    }
    return handle;
  }

  /// Delivers `value` under the delivery rule above.
  void Emit(const T& value) {
    Emit(value, [] { return false; });
  }

  /// As Emit, but stops early once `superseded()` holds (a property whose value changed again meanwhile).
  template <class Superseded>
  void Emit(const T& value, Superseded superseded) {
    Scope scope(*this);
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count && !superseded(); ++i) {
      Entry& e = *entries_[i];  // entries stay in place until the outermost emission ends
      if (e.alive) e.observer.Next(value);
    }
  }

  /// Tells every observer that the stream ended, then drops them all.
  void Complete() {
    Scope scope(*this);
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
      Entry& e = *entries_[i];
      if (!e.alive) continue;
      e.alive = false;
      dirty_ = true;
      e.observer.Completed();
    }
  }

  bool HasObservers() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const auto& e) { return e->alive; });
  }

 private:
  struct Entry {
    std::uint64_t id;
    Observer<T> observer;
    bool alive;
  };

  /// Marks an emission in progress; the outermost one removes the entries disposed meanwhile.
  struct Scope {
    ObserverList& list;
    explicit Scope(ObserverList& l) : list(l) { ++list.depth_; }
    ~Scope() {
      if (--list.depth_ == 0 && list.dirty_) list.Compact();
    }
  };

  void Remove(std::uint64_t id) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](const auto& e) { return e->id == id; });
    if (it == entries_.end() || !(*it)->alive) return;
    (*it)->alive = false;
    if (depth_ > 0) {
      dirty_ = true;
      return;
    }
    // Taken out before it is destroyed, so whatever its callbacks held goes after the list is consistent again.
    auto gone = std::move(*it);
    entries_.erase(it);
  }

  void Compact() {
    dirty_ = false;
    std::vector<std::unique_ptr<Entry>> gone;
    for (auto& e : entries_)
      if (!e->alive) gone.push_back(std::move(e));
    entries_.erase(std::remove(entries_.begin(), entries_.end(), nullptr), entries_.end());
  }

  std::vector<std::unique_ptr<Entry>> entries_;
  int depth_ = 0;
  bool dirty_ = false;
  std::uint64_t nextId_ = 1;
};

}  // namespace detail
}  // namespace engine::rx
