#pragma once
#include "engine/object/Component.h"
#include "engine/time/Routine.h"
#include "game/core/Transition.h"

/// A transition that arrives at once (delay 0 or less) or after `delay` seconds of game time.
class SimpleTransition : public Transition {
 public:
  /// Seconds of game time before the arrival. Scene setting.
  float delay = 0.f;

  void Reflect(engine::Reflector& r) override;
  /// A new request while an arrival is pending restarts the wait; only the latest request arrives.
  void PlayTransition(const TargetStateCallback& targetStateCallback) override;

 private:
  engine::Routine DelayedArrival(TargetStateCallback targetStateCallback);

  engine::RoutineHandle pendingArrival_;
};
