/*
 * Connects derived behaviours to the three events of one state for as long as they are enabled.
 * Both links must be set, although the handlers are added only to connectedState.
 */
#include "game/core/StateBehaviour.h"

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/State.h"

YORLA_TYPE(StateBehaviour, engine::Component, connectedFSM, connectedState);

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
  // A behaviour enabled while its state is already current has missed the event, so only its own
  // handler is called here.
  if (state.IsCurrentState()) OnStateEnter();
}

void StateBehaviour::OnDisable() {
  if (!CheckConnected()) return;
  State& state = *connectedState;
  state.OnStateEnter.Remove(this);
  state.OnStateUpdate.Remove(this);
  state.OnStateExit.Remove(this);
}
