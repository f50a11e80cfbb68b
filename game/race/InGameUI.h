#pragma once
#include "game/core/StateBehaviour.h"

namespace engine {
class Text;
}
class Ball;
class InGameRankManager;

/// The on-screen rank of the racing state: the player's 1-based place.
class InGameUI : public StateBehaviour {
 public:
  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void OnStateEnter() override;
  void OnStateUpdate() override;

  engine::Ref<InGameRankManager> rankManager;
  engine::Ref<Ball> playerBall;
  engine::Ref<engine::Node> currentRank;
  engine::Ref<engine::Text> currentRankValue;
  engine::Ref<engine::Node> feverObject;

 private:
  int shown_ = -1;
};

/// Plays the finish effect when the player passes the end line.
class EndlineFX : public engine::Component {
 public:
  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void OnDestroy() override;
  void Play();

  engine::Ref<Ball> playerBall;
};
