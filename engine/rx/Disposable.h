#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace engine::rx {

/// Handle to a subscription (or anything else that can be ended once). Copies share one state: disposing any copy
/// disposes them all. Destroying a handle does NOT dispose; tie the subscription to an owner with AddTo, or keep a
/// handle and call Dispose. A default-constructed handle holds nothing and reads as disposed.
class Disposable {
 public:
  Disposable() = default;
  /// `onDispose` runs once, on the first Dispose of any copy.
  explicit Disposable(std::function<void()> onDispose);

  /// Ends the subscription; later calls do nothing. Safe to call from inside the subscription's own callback.
  void Dispose();
  bool IsDisposed() const;

  /// Hands this subscription to `owner` (a Component, a CompositeDisposable, or anything with
  /// `AddDisposable(const Disposable&)`), which disposes it when the owner ends. Returns *this for chaining.
  template <class Owner>
  Disposable& AddTo(Owner& owner) {
    owner.AddDisposable(*this);
    return *this;
  }
  template <class Owner>
  Disposable& AddTo(Owner* owner) {
    return AddTo(*owner);
  }

 private:
  struct State {
    std::function<void()> onDispose;
    bool disposed = false;
  };
  std::shared_ptr<State> state_;
};

/// A bag of subscriptions ended together. Once disposed, everything added later is disposed at once.
/// Unlike a single handle, the bag owns what it holds: destroying it disposes its contents.
class CompositeDisposable {
 public:
  CompositeDisposable() = default;
  CompositeDisposable(const CompositeDisposable&) = delete;
  CompositeDisposable& operator=(const CompositeDisposable&) = delete;
  ~CompositeDisposable() { Dispose(); }

  void Add(const Disposable& d);
  /// Same as Add; lets `Subscribe(...).AddTo(bag)` work.
  void AddDisposable(const Disposable& d) { Add(d); }
  /// Disposes everything held and everything added from now on.
  void Dispose();
  /// Disposes everything held; the bag stays open for new subscriptions.
  void Clear();
  /// Subscriptions currently held.
  std::size_t Count() const { return items_.size(); }
  bool IsDisposed() const { return disposed_; }

 private:
  std::vector<Disposable> items_;
  bool disposed_ = false;
};

}  // namespace engine::rx
