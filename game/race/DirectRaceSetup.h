#pragma once
#include <vector>

#include "game/core/StateBehaviour.h"

class BallControllerBrain;
class CharacterSpriteSet;

/// A race opened straight on the race scene (`yorla --scene InGame`, scenarios, the trainer's balance runs) has no
/// loading screen to connect its opponents. On the countdown state, before the countdown collects the racers, this
/// connects every ball tagged "AIBall" that nobody connected: a record, a look, the smart or the dumb brain by the
/// player's tier, and its machine. When the loading screen already connected them it does nothing.
class DirectRaceSetup : public StateBehaviour {
 public:
  void Reflect(engine::Reflector& r) override;
  void OnStateEnter() override;

  /// Connects the opponents of the loaded scenes; answers how many it connected (0 when any was connected already).
  int ConnectOpponents();

  // Scene settings.
  BallControllerBrain* smartControllerBrain = nullptr;
  BallControllerBrain* dumbControllerBrain = nullptr;
  /// Looks handed out in turn.
  std::vector<CharacterSpriteSet*> spriteSets;
  /// Overrides the player's tier for the number of smart brains when 0 or more (the trainer's runs).
  int tierOverride = -1;
};
