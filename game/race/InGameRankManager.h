#pragma once
#include <vector>

#include "game/core/StateBehaviour.h"

class Ball;
class InGameManager;

/// Live ranking of the racing state: a pure height order, frozen when all racers but the last have cleared.
class InGameRankManager : public StateBehaviour {
 public:
  void Reflect(engine::Reflector& r) override;
  void OnStateEnter() override;
  void OnStateUpdate() override;
  /// Freezes the order now and leaves the racing state 3.5 s later.
  void GameOverAfter3sec();
  /// The 0-based place of `ball`, or -1.
  int PlaceOf(const Ball* ball) const;

  engine::Ref<InGameManager> inGameManager;
  /// The racers, highest first. A racer that is destroyed reads null and leaves the order at the next update.
  std::vector<engine::Ref<Ball>> rank;
  float timer = 0;
  bool allPlayerIn = false;

 private:
  /// Stops the order where it stands and tells the race's tape the player's place in it.
  void Freeze();
};
