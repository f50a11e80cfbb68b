#include "game/core/StateBehaviour.h"

#include "engine/log/Log.h"
#include "engine/object/TypeRegistry.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/State.h"

namespace {
// Registered so that subclasses can name it as their base; data must name a concrete behaviour.
[[maybe_unused]] auto reg = engine::Registration<StateBehaviour>(engine::TypeRegistry::Instance().Add(
    "StateBehaviour", typeid(StateBehaviour), false, []() -> std::unique_ptr<engine::Object> {
      throw engine::LoadError("StateBehaviour is abstract: use a behaviour derived from it");
    }));
}  // namespace

void StateBehaviour::Reflect(engine::Reflector& r) {
  Component::Reflect(r);
  r("connectedFSM", connectedFSM);
  r("connectedState", connectedState);
}

bool StateBehaviour::CheckConnected() const {
  if (connectedFSM && connectedState) return true;
  engine::Log::Info(ToString() + ":: Statebehaviour is not connected to any State");
  return false;
}

void StateBehaviour::OnEnable() {
  if (!CheckConnected()) return;
  State& state = *connectedState;
  state.OnStateEnter.Add(this, [this] { OnStateEnter(); });
  state.OnStateUpdate.Add(this, [this] { OnStateUpdate(); });
  state.OnStateExit.Add(this, [this] { OnStateExit(); });
  if (state.IsCurrentState()) OnStateEnter();
}

void StateBehaviour::OnDisable() {
  if (!CheckConnected()) return;
  State& state = *connectedState;
  state.OnStateEnter.Remove(this);
  state.OnStateUpdate.Remove(this);
  state.OnStateExit.Remove(this);
}
