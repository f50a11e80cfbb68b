/*
 * Drives the states: a transition decides when to arrive, and its arrival calls TransitionDone,
 * which swaps the current state.
 */
#include "game/core/FiniteStateMachine.h"

#include <stdexcept>

#include "engine/object/Reflect.h"
#include "game/core/State.h"
#include "game/core/Transition.h"

YORLA_TYPE(FiniteStateMachine, engine::Component, initializeOnStart, stateList)
    .Method("Initialize", &FiniteStateMachine::Initialize);

void FiniteStateMachine::Start() {
  if (initializeOnStart) Initialize();
}

void FiniteStateMachine::Update() {
  if (State* s = currentState(); s && !inTransition_) s->StateUpdate();
}

void FiniteStateMachine::Initialize() {
  State* first = stateList.at(0).get();
  if (!first) throw std::out_of_range(ToString() + ": stateList[0] is not set");
  currentState_.Reset(first);
  first->StateEnter();
}

void FiniteStateMachine::MakeTransition(State* current, Transition* transition) {
  // Drops requests from a state that has already been left.
  if (!current || current != currentState()) return;
  if (!transition) throw std::out_of_range(current->ToString() + ": transition is not set");
  State* target = transition->targetState.get();
  if (!target) throw std::out_of_range(transition->ToString() + ": targetState is not set");
  // Must be set before PlayTransition: with delay 0 the arrival runs inside that call and clears
  // the flag, and setting it afterwards would stop updates for good.
  inTransition_ = true;
  transition->PlayTransition(arrival_);
  target->StateEnter();
}

void FiniteStateMachine::TransitionDone(State* arrivedState) {
  if (!arrivedState) throw std::out_of_range(ToString() + ": a transition arrived at no state");
  if (State* leaving = currentState()) leaving->StateExit();
  // Replaced before the name is published, so subscribers already see the new state, though
  // inTransition() is still true for them.
  currentState_.Reset(arrivedState);
  SubjectStateChanged.OnNext(arrivedState->stateName);
  inTransition_ = false;
}
