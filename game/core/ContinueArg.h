#pragma once
#include "game/core/CoreMessageArgument.h"

/// Sent with RETURN_TO_LOBBY: whether the player earned the ad reward on the game-over screen.
class ContinueArg : public CoreMessageArgument {
 public:
  bool hasWonReward = false;
};
