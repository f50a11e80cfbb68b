#pragma once
#include "game/race/BallControllerBrain.h"

/// Released for `inputGap` seconds, then pressed for `inputGap` and released for half of it, alternately;
/// each ball starts at a random point of its swing.
class PeriodicInputBrain : public BrainWithClone<PeriodicInputBrain> {
 public:
  void OnStart() override;
  bool InputFlag() override;
  void CopyFrom(const PeriodicInputBrain&) {}

  bool input = false;
  float inputGap = 0.5f;
  float timer = 0;
};
