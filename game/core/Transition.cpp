/*
 * Finds the machine a transition belongs to when it is enabled, keeping one already set.
 */
#include "game/core/Transition.h"

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/State.h"

YORLA_TYPE(Transition, engine::Component, targetState, connectedFSM);

void Transition::OnEnable() {
  if (!connectedFSM) connectedFSM.Reset(node().GetComponentInParent<FiniteStateMachine>());
}
