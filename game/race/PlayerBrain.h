#pragma once
#include "game/race/BallControllerBrain.h"

/// The player's brain: input is held while at least one finger touches the screen.
class PlayerBrain : public BrainWithClone<PlayerBrain> {
 public:
  bool InputFlag() override;
  void CopyFrom(const PlayerBrain&) {}
};
