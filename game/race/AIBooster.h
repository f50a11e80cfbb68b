#pragma once
#include <vector>

#include "engine/object/Component.h"

class Ball;

/// The rubber band: each time the player's ball passes a checkpoint, opponents far behind are pulled up to just
/// below the player (losing three capsules), and every opponent behind respawns 12 units below the player's
/// checkpoint. An unranked player gets no pull within the last 80 units before the end line.
class AIBooster : public engine::Component {
 public:
  /// Behind by more than this, an opponent is moved up.
  static constexpr float kBehind = 12;
  static constexpr float kLastStretch = 80;

  void Reflect(engine::Reflector& r) override;
  /// Reads whether the player is unranked and starts listening to the player's checkpoints.
  void Start() override;
  void OnDestroy() override;

  /// The player is less than 80 units below the end line.
  bool IsLastCheckpoint() const;
  void BoostAIBalls();

  // Scene settings.
  engine::Ref<Ball> playerBall;
  std::vector<engine::Ref<Ball>> aiBalls;
  engine::Ref<engine::Node> endline;

  bool isUnranked = true;

 private:
  void OnPlayerCheckpoint();
};
