#include "engine/rx/Disposable.h"

#include <utility>

namespace engine::rx {

Disposable::Disposable(std::function<void()> onDispose)
    : state_(std::make_shared<State>(State{std::move(onDispose), false})) {}

void Disposable::Dispose() {
  if (!state_ || state_->disposed) return;
  state_->disposed = true;
  // Moved out first: the action may drop the last other reference to this state.
  auto action = std::move(state_->onDispose);
  state_->onDispose = nullptr;
  if (action) action();
}

bool Disposable::IsDisposed() const { return !state_ || state_->disposed; }

void CompositeDisposable::Add(const Disposable& d) {
  if (disposed_) {
    Disposable(d).Dispose();
    return;
  }
  items_.push_back(d);
}

void CompositeDisposable::Dispose() {
  disposed_ = true;
  Clear();
}

void CompositeDisposable::Clear() {
  // Taken out before disposing: a disposal may add to or clear this bag again.
  auto items = std::move(items_);
  items_.clear();
  for (auto& d : items) d.Dispose();
}

}  // namespace engine::rx
