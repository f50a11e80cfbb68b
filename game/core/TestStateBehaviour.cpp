/*
 * Traces one state to the log and lets the keyboard push it along its first two transitions,
 * through the same MakeTransition call that scene events use.
 */
#include "game/core/TestStateBehaviour.h"

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "game/core/State.h"
#include "game/core/Transition.h"

YORLA_TYPE(TestStateBehaviour, StateBehaviour);

void TestStateBehaviour::OnStateEnter() { engine::Log::Info("State Enter!!!! :: " + connectedState->stateName); }

void TestStateBehaviour::OnStateExit() { engine::Log::Info("State Exit!!!! :: " + connectedState->stateName); }

void TestStateBehaviour::OnStateUpdate() {
  State& state = *connectedState;
  engine::Log::Info("Current State :: " + state.stateName);
  int taken = -1;
  // A is tested first: with both keys pressed in one frame, transition 0 is taken and D is
  // ignored.
  if (engine::Input::GetKeyDown(engine::Key::A))
    taken = 0;
  else if (engine::Input::GetKeyDown(engine::Key::D))
    taken = 1;
  if (taken < 0) return;
  state.MakeTransition(taken);
  const auto idx = static_cast<size_t>(taken);
  if (idx >= state.transitions.size()) return;  // nothing was taken; the state logged why
  const Transition* t = state.transitions[idx].get();
  // A transition without a target is logged with an empty name instead of being dereferenced.
  const State* target = t ? t->targetState.get() : nullptr;
  engine::Log::Info("-----------State Transition :: " + (target ? target->stateName : std::string()) + "------------");
}
