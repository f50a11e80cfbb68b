#pragma once
#include "game/race/BallControllerBrain.h"

/// Plays like a person tapping along: presses for a random while, lets go for a random while, again and again. The
/// batch trainer drives the player's ball with it to measure races as players would run them.
class RhythmInputBrain : public BrainWithClone<RhythmInputBrain> {
 public:
  void Reflect(engine::Reflector& r) override;
  void OnStart() override;
  bool InputFlag() override;
  void CopyFrom(const RhythmInputBrain& o) {
    pressMin = o.pressMin;
    pressMax = o.pressMax;
    releaseMin = o.releaseMin;
    releaseMax = o.releaseMax;
  }

  // Asset settings, seconds.
  float pressMin = 0.8f, pressMax = 3;
  float releaseMin = 0.2f, releaseMax = 1;

  bool input = true;
  float timer = 0;
};
