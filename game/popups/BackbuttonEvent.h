#pragma once
#include <functional>
#include <utility>

/// One entry of the back-button stack: the action a back press runs when the entry is on top.
class BackbuttonEvent {
 public:
  explicit BackbuttonEvent(std::function<void()> callback) : backbuttonCallback(std::move(callback)) {}

  std::function<void()> backbuttonCallback;

  /// Runs the action (nothing when it has none).
  void Invoke() const {
    if (backbuttonCallback) backbuttonCallback();
  }
};
