/*
 * Dresses a character from its sprite set once, places it at a random point, and then lets Update
 * ease it from target to target. A shared static counter gives each dressed character its own
 * layer range.
 */
#include "game/home/HomeCharacterRenderer.h"

#include "engine/math/Random.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/render/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"
#include "game/characters/CharacterSpriteSet.h"

YORLA_TYPE(HomeCharacterRenderer, engine::Component, spriteSet, spriteRenderers, normalBubble, animator, localPosRange,
           speed);

int HomeCharacterRenderer::drawOrder = 0;

namespace {
constexpr float kArrived = 0.2f;
}

void HomeCharacterRenderer::Start() {
  if (engine::Animator* a = animator.get()) a->SetBool("Normal", true);
  ApplySpriteSet(spriteSet);
  PickTarget();
  const engine::Vec3 p = node().localPosition();
  // Starts on the target itself, so the first Update finds it reached and picks another. The depth
  // z is kept.
  node().SetLocalPosition({targetLocalPos.x, targetLocalPos.y, p.z});
}

void HomeCharacterRenderer::ApplySpriteSet(const CharacterSpriteSet* set) {
  if (!set) return;
  engine::Sprite* const parts[5] = {set->body, set->leftArm, set->rightArm, set->leftLeg, set->rightLeg};
  for (std::size_t i = 0; i < spriteRenderers.size(); ++i) {
    engine::SpriteRenderer* r = spriteRenderers[i].get();
    if (!r) continue;
    r->sprite = parts[i];
    // The body lies one above the limbs: with drawOrder 2 it gets 8 and the limbs 7, while the
    // next character gets 11 and 10.
    r->sortingOrder = 3 * drawOrder + (i == 0 ? 2 : 1);
  }
  if (engine::ParticleSystem* bubble = normalBubble.get()) {
    bubble->startColor = set->personalColor;
    bubble->Play();
  }
  ++drawOrder;
}

void HomeCharacterRenderer::PickTarget() {
  targetLocalPos = {engine::Random::Range(-localPosRange, localPosRange),
                    engine::Random::Range(-localPosRange, localPosRange)};
  speed = engine::Random::Range(1.f, 3.f);
}

void HomeCharacterRenderer::Update() {
  const engine::Vec3 p = node().localPosition();
  const float dx = targetLocalPos.x - p.x, dy = targetLocalPos.y - p.y;
  // Squared distances are compared, which spares the square root; arrival means closer than 0.2.
  if (dx * dx + dy * dy < kArrived * kArrived) PickTarget();
  const float dt = engine::Time::deltaTime();
  // speed sets both the smoothing time and the top speed per axis: at 2 that is half a second and
  // 2 units per second. PickTarget keeps it at 1 or more, so the division is sound. velocity
  // carries over between frames and targets, which keeps turns smooth.
  const float x = engine::math::SmoothDamp(p.x, targetLocalPos.x, velocity.x, 1.f / speed, dt, speed);
  const float y = engine::math::SmoothDamp(p.y, targetLocalPos.y, velocity.y, 1.f / speed, dt, speed);
  node().SetLocalPosition({x, y, p.z});
}
