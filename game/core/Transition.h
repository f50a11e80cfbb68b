#pragma once
#include <functional>

#include "engine/object/Component.h"

class FiniteStateMachine;
class State;

/// Called by a transition when it arrives, with its target state.
using TargetStateCallback = std::function<void(State*)>;

/// A way out of a state into `targetState`. Abstract: SimpleTransition is the one the scenes use.
class Transition : public engine::Component {
 public:
  /// Scene setting.
  engine::Ref<State> targetState;
  /// Looked up on this object, then up the parents, when the transition is enabled and it is still unset.
  engine::Ref<FiniteStateMachine> connectedFSM;

  void Reflect(engine::Reflector& r) override;
  void OnEnable() override;

  /// Must call `targetStateCallback(targetState)` exactly once per request, now or later.
  virtual void PlayTransition(TargetStateCallback targetStateCallback) = 0;

 protected:
  Transition() = default;
};
