/*
 * Keeps one pickup usable by many balls by listing those that have taken it. CheckBallAvailable
 * reads that list and MarkBall adds to it, so the check belongs before the mark. Start empties the
 * list and gathers the pictures that MarkBall may later switch off.
 */
#include "game/race/FeverCapsule.h"

#include <cmath>

#include "engine/math/Random.h"
#include "engine/object/Reflect.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"
#include "game/race/Ball.h"

YORLA_TYPE(FeverCapsule, engine::Component, sprites, spriteRenderer);

void FeverCapsule::Start() {
  ballsAcquiredThis.clear();
  ballsAcquiredThis.reserve(12);
  pictures_.clear();
  for (auto* sr : node().GetComponentsInChildren<engine::SpriteRenderer>(true)) pictures_.emplace_back(sr);
  if (spriteRenderer && !sprites.empty())
    spriteRenderer->sprite =
        sprites.at(static_cast<size_t>(engine::Random::Range(0, static_cast<int>(sprites.size()))));
  // A random phase keeps neighbouring capsules from bobbing in step.
  timer = static_cast<float>(engine::Random::Range(0, 300));
}

void FeverCapsule::Update() {
  timer += engine::Time::deltaTime();
  // The sine swings the picture 0.1 either way, about 6.3 seconds a cycle.
  if (spriteRenderer)
    spriteRenderer->node().SetLocalPosition({0, 0.1f * std::sin(timer), spriteRenderer->node().localPosition().z});
}

bool FeverCapsule::CheckBallAvailable(const Ball* ball) const {
  for (auto& b : ballsAcquiredThis)
    if (b.get() == ball) return false;
  return true;
}

void FeverCapsule::MarkBall(Ball* ball) {
  ballsAcquiredThis.emplace_back(ball);
  // Only the renderers are disabled; the node stays active for the other balls.
  if (ball && ball->node().CompareTag("PlayerBall"))
    for (auto& sr : pictures_)
      if (sr) sr->SetEnabled(false);
}

const engine::Sprite* FeverCapsule::GetSprite() const { return spriteRenderer ? spriteRenderer->sprite : nullptr; }
