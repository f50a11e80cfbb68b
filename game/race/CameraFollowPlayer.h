#pragma once
#include "engine/math/Math.h"
#include "game/core/StateBehaviour.h"

/// Follows the player's ball up the course; 11 world units fit across the screen on every shape of window.
class CameraFollowPlayer : public StateBehaviour {
 public:
  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void OnStateEnter() override;
  void OnStateUpdate() override;
  void ReturnToInitialPosition();

  engine::Ref<engine::Node> playerObj;
  float smoothTime = 0.3f;
  engine::Vec3 velocity{};
  engine::Vec3 initialPosition{};
  int yOffset = 0;
  /// A jump of the target farther than this (a respawn at the checkpoint) is followed at once, not smoothed, so the
  /// ball never leaves the screen. 0 smooths every move. Scene setting.
  float snapDistance = 0;
};
