#pragma once
#include "engine/object/Component.h"

class FiniteStateMachine;
class State;

/// Base of state-bound logic: told when `connectedState` is entered, updated every frame and left, while enabled.
/// Both links are scene settings and never searched for. Abstract: derive from it.
class StateBehaviour : public engine::Component {
 public:
  engine::Ref<FiniteStateMachine> connectedFSM;
  engine::Ref<State> connectedState;

  void Reflect(engine::Reflector& r) override;
  /// Binds to connectedState's three events; when that state is already current the enter is delivered at once.
  void OnEnable() override;
  /// Unbinds (no exit is raised).
  void OnDisable() override;

  virtual void OnStateEnter() {}
  virtual void OnStateUpdate() {}
  virtual void OnStateExit() {}

 protected:
  StateBehaviour() = default;

 private:
  /// Logs the unconnected line and answers false when a link is missing.
  bool CheckConnected() const;
};
