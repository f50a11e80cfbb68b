/*
 * Arrives inside the call when there is no delay, otherwise from a routine that waits first.
 */
#include "game/core/SimpleTransition.h"

#include "engine/object/Reflect.h"
#include "game/core/State.h"

YORLA_TYPE(SimpleTransition, Transition, delay);

void SimpleTransition::PlayTransition(const TargetStateCallback& targetStateCallback) {
  if (delay <= 0.f) {
    targetStateCallback(targetState.get());
    return;
  }
  // Without this the earlier wait would also finish and report a second arrival.
  StopRoutine(pendingArrival_);
  pendingArrival_ = StartRoutine(DelayedArrival(targetStateCallback));
}

engine::Routine SimpleTransition::DelayedArrival(TargetStateCallback targetStateCallback) {
  co_await engine::WaitSeconds(delay);
  targetStateCallback(targetState.get());
}
