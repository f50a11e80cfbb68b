#pragma once
#include "engine/object/SceneEvent.h"
#include "game/core/StateBehaviour.h"

/// Offers a state's enter and exit to scene wiring, so data can react to a state without code of its own
/// (count a respawn when the ball leaves its dead state, check the result when the race is over).
class StateSceneEvents : public StateBehaviour {
 public:
  void Reflect(engine::Reflector& r) override;
  void OnStateEnter() override { onEnter.Invoke(); }
  void OnStateExit() override { onExit.Invoke(); }

  engine::SceneEvent onEnter, onExit;
};
