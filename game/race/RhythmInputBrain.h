#pragma once
#include "game/race/BallControllerBrain.h"

/// Plays like a person tapping along: presses for a random while, lets go for a random while, again and again. The
/// batch trainer drives the player's ball with it to measure races as players would run them.
class RhythmInputBrain : public BrainWithClone<RhythmInputBrain> {
 public:
  void Reflect(engine::Reflector& r) override;
  /// Starts pressed, for a time drawn from pressRange.
  void OnStart() override;
  /// Flips between pressed and released each time the drawn time has passed; each new time is drawn from the range
  /// of the state just entered.
  bool InputFlag() override;
  void CopyFrom(const RhythmInputBrain& o) {
    pressRange = o.pressRange;
    releaseRange = o.releaseRange;
  }

  /// Asset settings, seconds: how long one press lasts, and one release.
  BrainRange pressRange{0.8f, 3};
  BrainRange releaseRange{0.2f, 1};

  bool input = true;
  /// Seconds left in the current press or release.
  float timer = 0;
};
