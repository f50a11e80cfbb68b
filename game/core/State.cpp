/*
 * Links a state to its machine and forwards both ways: transition requests go up to the machine,
 * whose enter, update and exit calls come back as events.
 */
#include "game/core/State.h"

#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/Transition.h"

YORLA_TYPE(State, engine::Component, connectedFSM, stateName, transitions)
    .Method("MakeTransition", &State::MakeTransition);

void State::OnEnable() { ConnectFSM(); }

void State::ConnectFSM() {
  // A machine set in the scene is kept; the search among the parents only fills an empty
  // reference.
  if (!connectedFSM) connectedFSM.Reset(node().GetComponentInParent<FiniteStateMachine>());
}

void State::MakeTransition(int transitionIdx) {
  // With two transitions, 0 and 1 pass, while 2 and -1 are logged and ignored.
  if (transitionIdx < 0 || static_cast<size_t>(transitionIdx) >= transitions.size()) {
    engine::Log::Error("Invalid Transition Index!");
    return;
  }
  FiniteStateMachine* fsm = connectedFSM.get();
  if (!fsm) throw std::out_of_range(ToString() + ": connectedFSM is not set");
  // An unset transition is passed on as null; the machine throws for it only when this state is
  // current.
  fsm->MakeTransition(this, transitions[static_cast<size_t>(transitionIdx)].get());
}

bool State::IsCurrentState() const {
  const FiniteStateMachine* fsm = connectedFSM.get();
  return fsm && fsm->currentState() == this;
}

void State::StateEnter() {
  if (OnStateEnter.HasHandlers()) OnStateEnter.Invoke();
}

void State::StateUpdate() {
  if (OnStateUpdate.HasHandlers()) OnStateUpdate.Invoke();
}

void State::StateExit() {
  if (OnStateExit.HasHandlers()) OnStateExit.Invoke();
}
