#pragma once
#include "engine/object/SceneEvent.h"
#include "game/core/StateBehaviour.h"

/// The longest a race may last: on the racing state, it raises `onTimeout` (the scene wires it to the rank manager's
/// GameOverAfter3sec) early enough that the racing state is left by `timeout` seconds of game time, whoever is still
/// on the course.
class RaceTimeout : public StateBehaviour {
 public:
  /// How long GameOverAfter3sec takes to leave the racing state.
  static constexpr float kEndDelay = 3.5f;

  void Reflect(engine::Reflector& r) override;
  void OnStateEnter() override;
  void OnStateUpdate() override;

  /// Seconds of game time from the start of the race to its latest end. Scene setting.
  float timeout = 180;
  engine::SceneEvent onTimeout;

  float timer = 0;
  bool raised = false;
};
