#include "game/race/ObstacleMovement.h"

#include <cmath>

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"

YORLA_TYPE(ObstacleMovement, engine::Component, scaleSizeValue, scaleChangeSpeedX, scaleChangeSpeedY, rotationSpeed,
           angleForSideMove, sideMoveDistance, sideMoveSpeed, angleForUpDownMove, upDownMoveDistance, upDownMoveSpeed);

void ObstacleMovement::Start() {
  engine::Node& n = node();
  OriginalScaleX = n.localScale().x;
  OriginalScaleY = n.localScale().y;
  OriginalPosition = n.localPosition().xy();
  n.SetLayer(kObstacleLayer);
  spriteRenderer = n.GetComponentInChildren<engine::SpriteRenderer>(true);
}

// In the chunk's space: an obstacle sways about its place in the chunk, and a chunk is only ever placed, never turned.
// The new transform is set in one go, so the collider hears of one change a frame.
void ObstacleMovement::Update() {
  engine::Node& n = node();
  const float dt = engine::Time::deltaTime();
  engine::Vec3 scale = n.localScale();
  if (scaleChangeSpeedX != 0 || scaleChangeSpeedY != 0) {
    scale = {OriginalScaleX + std::sin(angleX) * scaleSizeValue, OriginalScaleY + std::sin(angleY) * scaleSizeValue, 0};
    angleX += dt * scaleChangeSpeedX;
    angleY += dt * scaleChangeSpeedY;
  }
  float turn = n.localRotation();
  if (rotationSpeed != 0) turn += dt * rotationSpeed;
  engine::Vec3 p = n.localPosition();
  if (sideMoveSpeed != 0) {
    p.x = OriginalPosition.x + std::sin(angleForSideMove) * sideMoveDistance;
    angleForSideMove += dt * sideMoveSpeed;
  }
  if (upDownMoveDistance != 0) {
    p.y = OriginalPosition.y + std::sin(angleForUpDownMove) * upDownMoveDistance;
    angleForUpDownMove += dt * upDownMoveSpeed;
  }
  n.SetLocalTransform(p, turn, scale);
}

engine::Vec2 ObstacleMovement::GetVelocity() const {
  // Cosine is the slope of Update's sine: with no scale pulse and a side distance of 2, x is 2 at
  // mid-sway and 0 at either end.
  return {std::cos(angleX) * scaleSizeValue + std::cos(angleForSideMove) * sideMoveDistance,
          std::cos(angleY) * scaleSizeValue + std::cos(angleForUpDownMove) * upDownMoveDistance};
}
