#pragma once
#include <vector>

#include "game/core/StateBehaviour.h"

class Ball;
class CoreMessageSender;
class GameResultData;
class InGameRankManager;

/// The state after the race: stores the finishing order for the results and announces it.
class AllPlayerInHandler : public StateBehaviour {
 public:
  void Reflect(engine::Reflector& r) override;
  void OnStateEnter() override;
  void SaveRankData(const std::vector<engine::Ref<Ball>>& balls);

  GameResultData* resultData = nullptr;
  engine::Ref<InGameRankManager> rankManager;
};

/// Counts the player's respawns and reports a race with few of them once.
class RespawnCounter : public engine::Component {
 public:
  void Start() override { respawnCount = 0; }
  void CountRespawn() { ++respawnCount; }
  void CheckResult();

  int respawnCount = 0;
};
