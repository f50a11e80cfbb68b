#pragma once
#include "engine/object/Component.h"

namespace engine {
class SpriteRenderer;
class Collider2D;
}  // namespace engine
class Ball;

/// A deadly piece of the course (tag "Obstacle"). Broken obstacles stay in the scene, invisible and harmless.
class Obstacle : public engine::Component {
 public:
  void Reflect(engine::Reflector& r) override;
  void Awake() override;

  /// The destruction rule: on screen it always breaks; off screen only when it may break after the player passed
  /// and lies below the player ball's last checkpoint, so a computer ball out of sight never clears the player's way.
  void DestroyedBy(Ball* ball);
  bool isBroken() const { return broken_; }

  engine::Ref<Ball> playerBall;
  bool destroyedAfterPlayerPassed = false;

 private:
  engine::Ref<engine::SpriteRenderer> sprite_;
  engine::Ref<engine::Collider2D> collider_;
  bool broken_ = false;
};
