#pragma once
#include <vector>

#include "engine/object/Component.h"

namespace engine {
class Sprite;
class SpriteRenderer;
}  // namespace engine
class Ball;

/// A fever capsule on the course: serves every ball once, and vanishes for the player once taken. Its picture bobs
/// (Update), a look only.
class FeverCapsule : public engine::Component {
 public:
  static constexpr bool kOnlyLooks = true;
  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void Update() override;

  bool CheckBallAvailable(const Ball* ball) const;
  /// Remembers the ball; the player's ball hides every picture of the capsule (the computer balls still see it).
  void MarkBall(Ball* ball);
  const engine::Sprite* GetSprite() const;

  std::vector<engine::Sprite*> sprites;
  engine::Ref<engine::SpriteRenderer> spriteRenderer;
  std::vector<engine::Ref<Ball>> ballsAcquiredThis;
  float timer = 0;

 private:
  std::vector<engine::Ref<engine::SpriteRenderer>> pictures_;  // every picture of the capsule, found at Start
};
