#pragma once
#include <functional>

#include "engine/rx/Observable.h"

/// Something on screen that the back button closes (a popup, the home screen's side pages). A BackbuttonProxy on the
/// same node ties it to the back-button stack.
class IBackbuttonReceiver {
 public:
  virtual ~IBackbuttonReceiver() = default;
  /// What a back press does to it (closes it). Safe to call after it closed or was destroyed.
  virtual std::function<void()> backbuttonCallback() = 0;
  /// Emits when it opens (on subscription too, when it is already open).
  virtual engine::rx::Observable<engine::rx::Unit> ObsPushBackbuttonEvent() = 0;
  /// Emits when it closes (on subscription too, when it is already closed).
  virtual engine::rx::Observable<engine::rx::Unit> ObsPopBackbuttonEvent() = 0;
};
