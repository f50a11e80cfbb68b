#pragma once
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/rx/Observable.h"

namespace engine::rx {

/// A hot stream the owner pushes values into. Keep it private as `SubjectX` and publish `AsObservable()` as `OnX`.
/// Delivery follows detail::ObserverList: subscription order, synchronous, nested emissions first.
/// Subscriptions may outlive the subject; they then receive nothing more.
template <class T>
class Subject {
 public:
  Subject() : core_(std::make_shared<Core>()) {}
  Subject(const Subject&) = delete;
  Subject& operator=(const Subject&) = delete;

  /// Sends `value` to every observer; ignored after OnCompleted. Allocates nothing.
  void OnNext(const T& value) {
    if (core_->completed) return;
    auto keep = core_;  // an observer may destroy this subject while it is being notified
    keep->observers.Emit(value);
  }
  void OnNext() requires std::is_same_v<T, Unit> { OnNext(Unit{}); }

  /// Ends the stream: every observer gets its completion once and is dropped; later subscribers complete at once.
  void OnCompleted() {
    if (core_->completed) return;
    core_->completed = true;
    auto keep = core_;
    keep->observers.Complete();
  }

  bool HasObservers() const { return core_->observers.HasObservers(); }

  /// The read-only face of this subject.
  Observable<T> AsObservable() const {
    return Observable<T>([weak = std::weak_ptr<Core>(core_)](Observer<T> observer) -> Disposable {
      auto core = weak.lock();
      if (!core) return {};
      if (core->completed) {
        observer.Completed();
        return {};
      }
      return detail::ObserverList<T>::Add(std::shared_ptr<detail::ObserverList<T>>(core, &core->observers),
                                          std::move(observer));
    });
  }

  /// Shortcut for AsObservable().Subscribe(...).
  template <class... Callbacks>
  Disposable Subscribe(Callbacks&&... callbacks) const {
    return AsObservable().Subscribe(std::forward<Callbacks>(callbacks)...);
  }

 private:
  struct Core {
    detail::ObserverList<T> observers;
    bool completed = false;
  };
  std::shared_ptr<Core> core_;
};

}  // namespace engine::rx
