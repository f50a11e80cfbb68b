#include "game/core/SimpleTransition.h"

#include "engine/object/TypeRegistry.h"
#include "game/core/State.h"

namespace {
[[maybe_unused]] auto reg = engine::RegisterComponent<SimpleTransition>("SimpleTransition").Base("Transition");
}

void SimpleTransition::Reflect(engine::Reflector& r) {
  Transition::Reflect(r);
  r("delay", delay);
}

void SimpleTransition::PlayTransition(const TargetStateCallback& targetStateCallback) {
  if (delay <= 0.f) {
    targetStateCallback(targetState.get());
    return;
  }
  StopRoutine(pendingArrival_);
  pendingArrival_ = StartRoutine(DelayedArrival(targetStateCallback));
}

engine::Routine SimpleTransition::DelayedArrival(TargetStateCallback targetStateCallback) {
  co_await engine::WaitSeconds(delay);
  targetStateCallback(targetState.get());
}
