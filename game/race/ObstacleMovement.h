#pragma once
#include "engine/math/Math.h"
#include "engine/object/Component.h"

namespace engine {
class SpriteRenderer;
}

/// Moves an obstacle on its own: scale pulse, spin, side-to-side and up-and-down sway.
class ObstacleMovement final : public engine::Component {
 public:
  static constexpr int kObstacleLayer = 9;

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void Update() override;
  /// The motion estimate the sensing brains are tuned against (phase rates left out on purpose).
  engine::Vec2 GetVelocity() const;

  float scaleSizeValue = 0, scaleChangeSpeedX = 0, scaleChangeSpeedY = 0;
  float rotationSpeed = 0;
  float angleForSideMove = 0, sideMoveDistance = 0, sideMoveSpeed = 0;
  float angleForUpDownMove = 0, upDownMoveDistance = 0, upDownMoveSpeed = 0;

  engine::Ref<engine::SpriteRenderer> spriteRenderer;
  float angleX = 0, angleY = 0;
  float OriginalScaleX = 1, OriginalScaleY = 1;
  /// The place in the parent's space the obstacle moves about.
  engine::Vec2 OriginalPosition;
};
