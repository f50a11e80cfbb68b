#pragma once
#include <concepts>
#include <memory>
#include <utility>

#include "engine/rx/Observable.h"

namespace engine::rx {

template <class T>
class ReadOnlyReactiveProperty;

namespace detail {
template <class T>
struct PropertyCore {
  T value;
  ObserverList<T> observers;
  unsigned long version = 0;  // bumped on every change; an emission stops once it is no longer the newest

  static Observable<T> Stream(std::weak_ptr<PropertyCore> weak) {
    return Observable<T>([weak = std::move(weak)](Observer<T> observer) -> Disposable {
      auto core = weak.lock();
      if (!core) return {};
      const T current = core->value;  // a copy: the observer may change the property while handling it
      return ObserverList<T>::Add(std::shared_ptr<ObserverList<T>>(core, &core->observers), std::move(observer),
                                  &current);
    });
  }
};
}  // namespace detail

/// A value that reports its changes. A new subscriber is handed the current value at once; afterwards it hears
/// only changes. "The same value" means `==`: plain values compare by content, records held as
/// `std::shared_ptr<R>` by identity (setting the same object again reports nothing, a new equal object reports).
///
/// Delivery follows detail::ObserverList, with one addition for states: once a nested SetValue (an observer
/// changing the property while hearing of a change) has been delivered, the outer emission stops, so no observer
/// hears an older value after a newer one and every observer's last value is Value().
///
/// Publish it read-only with AsReadOnly() (or as `const ReactiveProperty<T>&`). Not copyable or movable:
/// subscriptions are bound to this property's identity.
template <class T>
class ReactiveProperty {
 public:
  ReactiveProperty() requires std::default_initializable<T> : ReactiveProperty(T{}) {}
  explicit ReactiveProperty(T initial) : core_(std::make_shared<Core>(Core{std::move(initial), {}, 0})) {}
  ReactiveProperty(const ReactiveProperty&) = delete;
  ReactiveProperty& operator=(const ReactiveProperty&) = delete;

  const T& Value() const { return core_->value; }

  /// Stores `value`; when it differs (!=) from the current one, tells every observer. Allocates nothing for values
  /// whose copy allocates nothing.
  void SetValue(T value) {
    auto core = core_;  // an observer may destroy this property while it is being notified
    if (core->value == value) return;
    core->value = value;  // `value` itself is what gets delivered: observers may change the property meanwhile
    const auto version = ++core->version;
    core->observers.Emit(value, [&core, version] { return core->version != version; });
  }
  ReactiveProperty& operator=(T value) {
    SetValue(std::move(value));
    return *this;
  }

  bool HasObservers() const { return core_->observers.HasObservers(); }

  Observable<T> AsObservable() const { return Core::Stream(core_); }
  ReadOnlyReactiveProperty<T> AsReadOnly() const;

  /// Shortcut for AsObservable().Subscribe(...): the current value first, then every change.
  template <class... Callbacks>
  Disposable Subscribe(Callbacks&&... callbacks) const {
    return AsObservable().Subscribe(std::forward<Callbacks>(callbacks)...);
  }

 private:
  using Core = detail::PropertyCore<T>;
  std::shared_ptr<Core> core_;
};

/// A read-only view of a ReactiveProperty for publishing: reads the value and subscribes, cannot set. A copyable
/// handle; it keeps the last value readable even after the property is gone.
template <class T>
class ReadOnlyReactiveProperty {
 public:
  const T& Value() const { return core_->value; }
  Observable<T> AsObservable() const { return detail::PropertyCore<T>::Stream(core_); }
  template <class... Callbacks>
  Disposable Subscribe(Callbacks&&... callbacks) const {
    return AsObservable().Subscribe(std::forward<Callbacks>(callbacks)...);
  }

 private:
  friend class ReactiveProperty<T>;
  explicit ReadOnlyReactiveProperty(std::shared_ptr<detail::PropertyCore<T>> core) : core_(std::move(core)) {}
  std::shared_ptr<detail::PropertyCore<T>> core_;
};

template <class T>
ReadOnlyReactiveProperty<T> ReactiveProperty<T>::AsReadOnly() const {
  return ReadOnlyReactiveProperty<T>(core_);
}

}  // namespace engine::rx
