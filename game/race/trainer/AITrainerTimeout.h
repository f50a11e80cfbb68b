#pragma once
#include "game/core/StateBehaviour.h"

/// Ends a training trial: on the trial's running state, takes transition 0 once 40 seconds have passed.
class AITrainerTimeout : public StateBehaviour {
 public:
  static constexpr float kTimeout = 40;

  void OnStateEnter() override { timer = 0; }
  void OnStateUpdate() override;

  float timer = 0;
};
